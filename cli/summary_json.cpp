#include "summary_json.h"

#include "json_writer.h"

namespace tolp_cli {

namespace {

void write_counts(JsonWriter& json, const char* table, const char* key_column,
                  const tolp_internal::CountRows& counts) {
  json.key(table).begin_array();
  for (const auto& row : counts)
    json.begin_object(true).key(key_column).value(row.first).key("count").value(row.second).end_object();
  json.end_array();
}

void write_end(JsonWriter& json, const tolp_internal::EndTables& tables) {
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
    json.begin_object(true)
        .key("position").value(row.position)
        .key("base").value(std::string(1, row.base))
        .key("count").value(row.count)
        .key("fraction").value(row.fraction);
    if (spans) json.key("position_end").value(row.position_end);
    json.end_object();
  }
  json.end_array();
  write_counts(json, "length_distribution", "length", tables.length_distribution);
  write_counts(json, "avg_read_quality", "avg_quality", tables.avg_read_quality);
  json.end_object();
}

}  // namespace

void print_summary_json(std::ostream& out, const std::vector<std::string>& input,
                        const tolp_internal::SummaryResult& result) {
  static const char* const kEndNames[] = {"R1", "R2"};
  JsonWriter json(out);
  json.begin_object();
  json.key("input").strings(input);
  json.key("paired").value(result.ends.size() == 2);
  json.key("ends").begin_object();
  for (size_t i = 0; i < result.ends.size() && i < 2; ++i) {
    json.key(kEndNames[i]);
    write_end(json, result.ends[i]);
  }
  json.end_object();
  if (result.ends.size() == 2) write_counts(json, "insert_size", "insert_size", result.insert_size);
  json.end_object();
  json.finish();
}

}  // namespace tolp_cli
