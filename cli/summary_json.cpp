/*
 * Streams the summary as one JSON object through a JsonWriter that all the helpers share.
 * print_summary_json() opens the outer object, calls write_end() for each read end and adds the
 * insert sizes for pairs; write_end() in turn calls write_detail() when there is a detail for that
 * end. Output follows the order of the calls, so each helper must close what it opens and leave
 * the writer inside the object it was called in.
 */
#include "summary_json.h"

#include "json_writer.h"

namespace tolp_cli {

namespace {

// Each pair becomes an object whose first member is named by `key_column`: the pair (150, 2000) in
// the length table gives "length" 150 and "count" 2000.
void write_counts(JsonWriter& json, const char* table, const char* key_column,
                  const tolp_internal::CountRows& counts) {
  json.key(table).begin_array();
  for (const auto& row : counts)
    json.begin_object(true).key(key_column).value(row.first).key("count").value(row.second).end_object();
  json.end_array();
}

// Rows of a per-position table, with `position_end` when some row spans
// several positions; `fields` writes a row's other members.
template <class Row, class Fields>
void write_position_rows(JsonWriter& json, const char* table, const std::vector<Row>& rows,
                         Fields&& fields) {
  // Worked out once for the table, so its rows all have position_end or all lack it.
  const bool spans = tolp_internal::spans_positions(rows);
  json.key(table).begin_array();
  for (const Row& row : rows) {
    json.begin_object(true);
    // `fields` writes whole key and value pairs into the row's open object and must not close it,
    // since position_end may still follow.
    fields(row);
    if (spans) json.key("position_end").value(row.position_end);
    json.end_object();
  }
  json.end_array();
}

// Writes keys only, without an object of its own, so the caller must have the end's object open.
// The tables then sit beside basic_stats and the others.
void write_detail(JsonWriter& json, const std::vector<tolp_internal::DetailRow>& quantiles,
                  const tolp_internal::SequenceFigures& figures) {
  write_position_rows(json, "per_base_quality_quantiles", quantiles, [&json](const auto& row) {
    json.key("position").value(row.position).key("q10").value(row.q10).key("q25").value(row.q25)
        .key("q50").value(row.q50).key("q75").value(row.q75).key("q90").value(row.q90)
        .key("n_fraction").value(row.n_fraction);
  });
  const tolp_internal::DuplicationFigures& duplication = figures.duplication;
  json.key("duplication_levels").begin_array();
  for (const auto& row : duplication.rows)
    json.begin_object(true).key("level").value(row.level)
        .key("distinct_percent").value(row.distinct_percent)
        .key("reads_percent").value(row.reads_percent).end_object();
  json.end_array();
  // The totals are single figures for the end, so they form an object rather than an array of
  // rows.
  json.key("duplication_totals").begin_object();
  json.key("tracked_reads").value(duplication.tracked_reads);
  json.key("distinct_sequences").value(duplication.distinct_sequences);
  json.key("remaining_percent").value(duplication.remaining_percent);
  json.end_object();
  json.key("overrepresented_sequences").begin_array();
  for (const auto& row : figures.overrepresented) {
    json.begin_object(true).key("sequence").value(row.sequence).key("count").value(row.count)
        .key("percent").value(row.percent).key("source");
    // The key "source" is already written, so a value must follow in either case; an empty source
    // becomes null.
    if (row.source.empty()) json.null(); else json.value(row.source);
    json.end_object();
  }
  json.end_array();
  write_position_rows(json, "adapter_content", figures.adapter_content, [&json](const auto& row) {
    json.key("position").value(row.position).key("adapter").value(row.adapter)
        .key("fraction").value(row.fraction);
  });
  json.key("per_sequence_quality").begin_array();
  for (const auto& row : figures.per_sequence_quality)
    json.begin_object(true).key("quality").value(row.quality).key("count").value(row.count)
        .end_object();
  json.end_array();
  json.key("per_sequence_gc").begin_array();
  for (const auto& row : figures.per_sequence_gc)
    json.begin_object(true).key("gc_percent").value(row.gc_percent).key("count").value(row.count)
        .key("theoretical").value(row.theoretical).end_object();
  json.end_array();
  // The tile is a member of its own here, without the "tile_" prefix that the TSV rows put before
  // it.
  write_position_rows(json, "per_tile_quality", figures.per_tile_quality, [&json](const auto& row) {
    json.key("tile").value(row.tile).key("position").value(row.position)
        .key("deviation").value(row.deviation);
  });
}

// `end` is the index of this end in the detail's vectors; `detail` may be null.
void write_end(JsonWriter& json, const tolp_internal::EndTables& tables,
               const tolp_internal::SummaryDetail* detail, size_t end) {
  const tolp_internal::BasicStats& stats = tables.basic_stats;
  json.begin_object();
  json.key("basic_stats").begin_object();
  json.key("total_sequences").value(stats.total_sequences);
  json.key("total_bases").value(stats.total_bases);
  json.key("seq_len_min").value(stats.seq_len_min);
  json.key("seq_len_mean").value(stats.seq_len_mean);
  json.key("seq_len_max").value(stats.seq_len_max);
  json.key("gc_percent").value(stats.gc_percent);
  json.end_object();
  // Rows of grouped positions (long reads) also name their last position.
  const bool spans = tolp_internal::spans_positions(tables.per_base_quality);
  json.key("per_base_quality").begin_array();
  for (const auto& row : tables.per_base_quality) {
    json.begin_object(true)
        .key("position").value(row.position)
        .key("mean_q").value(row.mean_q)
        .key("n").value(row.n);
    if (spans) json.key("position_end").value(row.position_end);
    json.end_object();
  }
  json.end_array();
  json.key("per_base_content").begin_array();
  for (const auto& row : tables.per_base_content) {
    // The base is a single character, wrapped in a string so that it is written as text such as
    // "A".
    json.begin_object(true)
        .key("position").value(row.position)
        .key("base").value(std::string(1, row.base))
        .key("count").value(row.count)
        .key("fraction").value(row.fraction);
    // `spans` comes from the quality table, so this relies on both per-position tables grouping
    // their positions alike.
    if (spans) json.key("position_end").value(row.position_end);
    json.end_object();
  }
  json.end_array();
  write_counts(json, "length_distribution", "length", tables.length_distribution);
  write_counts(json, "avg_read_quality", "avg_quality", tables.avg_read_quality);
  // Both vectors are checked because either may be shorter than the summary's list of ends. An end
  // without detail lacks these keys altogether instead of holding empty tables.
  if (detail != nullptr && end < detail->ends.size() && end < detail->sequences.size())
    write_detail(json, detail->ends[end], detail->sequences[end]);
  json.end_object();
}

}  // namespace

void print_summary_json(std::ostream& out, const std::vector<std::string>& input,
                        const tolp_internal::SummaryResult& result,
                        const tolp_internal::SummaryDetail* detail) {
  static const char* const kEndNames[] = {"R1", "R2"};
  JsonWriter json(out);
  json.begin_object();
  json.key("input").strings(input);
  json.key("paired").value(result.ends.size() == 2);
  json.key("ends").begin_object();
  // The limit of 2 keeps the index inside kEndNames.
  for (size_t i = 0; i < result.ends.size() && i < 2; ++i) {
    json.key(kEndNames[i]);
    write_end(json, result.ends[i], detail, i);
  }
  json.end_object();
  // For single-end input the key is left out, not written as an empty array, so readers must allow
  // for its absence.
  if (result.ends.size() == 2) write_counts(json, "insert_size", "insert_size", result.insert_size);
  json.end_object();
  // Comes last, once the outermost object is closed.
  json.finish();
}

}  // namespace tolp_cli
