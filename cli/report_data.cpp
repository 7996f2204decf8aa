/*
 * Writes the data of a quality report to a stream as one JSON object: header fields, limits, then
 * one object per sample with its tables, insert sizes and flags. write_report_data makes the one
 * JsonWriter and hands it down through write_sample to the table helpers, so the order of the
 * calls is the order of the output, and a helper has to close whatever it opens. Tables go out by
 * column, as parallel arrays in which the same index means the same row. Rows of position, key and
 * value are first pivoted into a grid, by by_position or write_tiles.
 */
#include "report_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "json_writer.h"
#include "ops/position_groups.h"

namespace tolp_cli {

namespace {

using tolp_internal::spans_positions;

// Whole numbers stay exact (read and base counts); others keep 4
// significant digits, as R's display_round() keeps them.
double display_round(double x) {
  // NaN and the infinities come back unchanged, as do whole numbers of any size: 1234567 stays as
  // it is, while 1234567.5 prints as 1.235e+06 and becomes 1235000.
  if (!std::isfinite(x) || x == std::nearbyint(x)) return x;
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", x);
  return std::strtod(text, nullptr);
}

// An empty value stays empty. The dereferenced value is a plain double, so the inner call picks
// the overload above and does not recurse.
std::optional<double> display_round(const std::optional<double>& x) {
  if (!x) return x;
  return display_round(*x);
}

// The over-represented sequences a page lists per end.
constexpr size_t kListedSequences = 20;

// A column of `rows` on one line: `pick(row)` gives each value.
template <class Rows, class Pick>
void column(JsonWriter& json, std::string_view name, const Rows& rows, Pick pick) {
  // Each row gives exactly one value, so columns made from the same rows have equal lengths and
  // stay aligned by index.
  json.key(name).begin_array(true);
  for (const auto& row : rows) json.value(pick(row));
  json.end_array();
}

// The position_end column of tables whose rows group positions; R adds it
// only then.
template <class Rows>
void position_end_column(JsonWriter& json, const Rows& rows) {
  // Without grouped positions the key is left out altogether, unlike in by_position and
  // write_tiles, which then write it as null.
  if (spans_positions(rows))
    column(json, "position_end", rows, [](const auto& r) { return r.position_end; });
}

// The rows are pairs: the first member goes under the name in `key`, the second under "count". As
// a double, a count is exact up to 2^53.
void count_columns(JsonWriter& json, std::string_view table, std::string_view key,
                   const tolp_internal::CountRows& rows) {
  json.key(table).begin_object();
  column(json, key, rows, [](const auto& r) { return r.first; });
  column(json, "count", rows, [](const auto& r) { return static_cast<double>(r.second); });
  json.end_object();
}

// Rows of (position, key, value) as `position` and `position_end` once and
// one column of values per key in the order the keys first appear (0 where
// a key has no row); `values` is null without rows.
template <class Rows, class Key, class Value>
void by_position(JsonWriter& json, std::string_view table, const Rows& rows, Key key,
                 Value value) {
  // positions and ends are parallel: the first row seen for a position sets its end, and later
  // rows of that position add nothing here. The linear searches keep the keys in the order of
  // first appearance, which a sorted container would lose.
  std::vector<int> positions;
  std::vector<int> ends;
  std::vector<std::string> keys;
  for (const auto& row : rows) {
    if (std::find(positions.begin(), positions.end(), row.position) == positions.end()) {
      positions.push_back(row.position);
      ends.push_back(row.position_end);
    }
    const std::string k = key(row);
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  }
  // Sorts indices instead of the positions, so that positions and ends stay parallel. Positions 5,
  // 1, 3 give the order 1, 2, 0, and slot then maps 1 to 0, 3 to 1 and 5 to 2, the columns of the
  // grid.
  std::vector<size_t> order(positions.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return positions[a] < positions[b]; });
  std::map<int, size_t> slot;
  for (size_t i = 0; i < order.size(); ++i) slot[positions[order[i]]] = i;
  // One line per key and one cell per position, all starting at 0, which is what a pair without a
  // row keeps. Should a pair of position and key occur twice, the later row wins.
  std::vector<std::vector<double>> values(keys.size(), std::vector<double>(positions.size(), 0));
  for (const auto& row : rows) {
    // The search can't miss as long as `key` gives the same text for the same row on both passes,
    // since the first pass collected the keys from these rows.
    const size_t k = std::find(keys.begin(), keys.end(), key(row)) - keys.begin();
    values[k][slot[row.position]] = display_round(value(row));
  }
  json.key(table).begin_object();
  json.key("position").begin_array(true);
  for (size_t i : order) json.value(positions[i]);
  json.end_array();
  json.key("position_end");
  if (spans_positions(rows)) {
    json.begin_array(true);
    for (size_t i : order) json.value(ends[i]);
    json.end_array();
  } else {
    json.null();
  }
  json.key("values");
  // There are no keys only when there are no rows. The position array is then empty too, but still
  // written.
  if (keys.empty()) {
    json.null();
  } else {
    json.begin_object();
    for (size_t k = 0; k < keys.size(); ++k) {
      json.key(keys[k]).begin_array(true);
      for (double v : values[k]) json.value(v);
      json.end_array();
    }
    json.end_object();
  }
  json.end_object();
}

void write_basic_stats(JsonWriter& json, const tolp_internal::BasicStats& stats) {
  json.key("basic_stats").begin_object();
  json.key("total_sequences").value(stats.total_sequences);
  json.key("total_bases").value(stats.total_bases);
  json.key("seq_len_min").value(stats.seq_len_min);
  json.key("seq_len_mean").value(display_round(stats.seq_len_mean));
  json.key("seq_len_max").value(stats.seq_len_max);
  json.key("gc_percent").value(display_round(stats.gc_percent));
  json.end_object();
}

// Adds its keys to the object the caller has opened for an end, so the quantiles and sequence
// tables can follow as siblings in the same object.
void write_summary_tables(JsonWriter& json, const tolp_internal::EndTables& tables) {
  write_basic_stats(json, tables.basic_stats);
  const auto& quality = tables.per_base_quality;
  json.key("per_base_quality").begin_object();
  column(json, "position", quality, [](const auto& r) { return r.position; });
  column(json, "mean_q", quality, [](const auto& r) { return display_round(r.mean_q); });
  column(json, "n", quality, [](const auto& r) { return static_cast<double>(r.n); });
  position_end_column(json, quality);
  json.end_object();
  // Rows (1, A, 0.25), (1, C, 0.3) and (2, A, 0.2) become position [1, 2] with A [0.25, 0.2] and C
  // [0.3, 0].
  by_position(json, "per_base_content", tables.per_base_content,
              [](const auto& r) { return std::string(1, r.base); },
              [](const auto& r) { return r.fraction; });
  count_columns(json, "length_distribution", "length", tables.length_distribution);
  count_columns(json, "avg_read_quality", "avg_quality", tables.avg_read_quality);
}

// The quantiles are written as they stand; only n_fraction is rounded.
void write_quantiles(JsonWriter& json, const std::vector<tolp_internal::DetailRow>& rows) {
  json.key("per_base_quality_quantiles").begin_object();
  column(json, "position", rows, [](const auto& r) { return r.position; });
  column(json, "q10", rows, [](const auto& r) { return r.q10; });
  column(json, "q25", rows, [](const auto& r) { return r.q25; });
  column(json, "q50", rows, [](const auto& r) { return r.q50; });
  column(json, "q75", rows, [](const auto& r) { return r.q75; });
  column(json, "q90", rows, [](const auto& r) { return r.q90; });
  column(json, "n_fraction", rows, [](const auto& r) { return display_round(r.n_fraction); });
  position_end_column(json, rows);
  json.end_object();
}

// The tiles as a matrix, one row of deviations per tile (null where a
// tile has no bases at a position), rounded to hundredths.
void write_tiles(JsonWriter& json, const std::vector<tolp_internal::TileRow>& rows) {
  std::vector<std::string> tiles;
  std::vector<int> positions;
  std::map<int, int> ends;
  for (const auto& row : rows) {
    if (std::find(tiles.begin(), tiles.end(), row.tile) == tiles.end()) tiles.push_back(row.tile);
    positions.push_back(row.position);
    ends[row.position] = row.position_end;
  }
  // unique drops only neighbouring duplicates, so the sort has to come first. The binary search
  // below needs the sorted order as well.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  // Cells start empty, not at 0 as in by_position, because 0 is a real deviation and would hide
  // that the tile has no row there.
  std::vector<std::vector<std::optional<double>>> deviation(
      tiles.size(), std::vector<std::optional<double>>(positions.size()));
  for (const auto& row : rows) {
    const size_t t = std::find(tiles.begin(), tiles.end(), row.tile) - tiles.begin();
    // Finds the exact position, not just the next larger one, since every row's position was
    // collected above.
    const size_t p = std::lower_bound(positions.begin(), positions.end(), row.position) -
                     positions.begin();
    // For example -1.2345 becomes -123.45, rounds to -123 and is stored as -1.23.
    deviation[t][p] = std::round(row.deviation * 100) / 100;
  }
  json.key("per_tile_quality").begin_object();
  json.key("tile").strings(tiles);
  json.key("position").begin_array(true);
  for (int p : positions) json.value(p);
  json.end_array();
  json.key("position_end");
  if (spans_positions(rows)) {
    json.begin_array(true);
    for (int p : positions) json.value(ends[p]);
    json.end_array();
  } else {
    json.null();
  }
  json.key("deviation").begin_array();
  for (const auto& tile : deviation) {
    json.begin_array(true);
    for (const auto& v : tile) json.value(v);
    json.end_array();
  }
  json.end_array();
  json.end_object();
}

void write_sequence_tables(JsonWriter& json, const tolp_internal::SequenceFigures& figures) {
  const auto& duplication = figures.duplication;
  json.key("duplication_levels").begin_object();
  json.key("level").begin_array(true);
  for (const auto& r : duplication.rows) json.value(r.level);
  json.end_array();
  column(json, "distinct_percent", duplication.rows,
         [](const auto& r) { return display_round(r.distinct_percent); });
  column(json, "reads_percent", duplication.rows,
         [](const auto& r) { return display_round(r.reads_percent); });
  json.end_object();
  json.key("duplication_totals").begin_object();
  // The totals are single figures, wrapped in arrays of one element so that this object has the
  // same column form as the other tables.
  json.key("tracked_reads").begin_array(true).value(duplication.tracked_reads).end_array();
  json.key("distinct_sequences").begin_array(true);
  json.value(duplication.distinct_sequences).end_array();
  json.key("remaining_percent").begin_array(true)
      .value(display_round(duplication.remaining_percent)).end_array();
  json.end_object();
  const auto& over = figures.overrepresented;
  // Takes the first rows in the order given: of 57 rows 20 are listed, of 3 all 3. The min keeps
  // the end iterator within the vector.
  const std::vector<tolp_internal::OverrepresentedRow> listed(
      over.begin(), over.begin() + std::min(over.size(), kListedSequences));
  json.key("overrepresented_sequences").begin_object();
  json.key("sequence").begin_array(true);
  for (const auto& r : listed) json.value(r.sequence);
  json.end_array();
  column(json, "count", listed, [](const auto& r) { return static_cast<double>(r.count); });
  column(json, "percent", listed, [](const auto& r) { return display_round(r.percent); });
  json.key("source").begin_array(true);
  // An empty source is written as null, not as an empty string.
  for (const auto& r : listed) r.source.empty() ? json.null() : json.value(r.source);
  json.end_array();
  // Counts all rows, not only the listed ones, so a reader can tell that the list was cut.
  json.key("total").value(over.size());
  json.end_object();
  by_position(json, "adapter_content", figures.adapter_content,
              [](const auto& r) { return std::string(r.adapter); },
              [](const auto& r) { return r.fraction; });
  const auto& quality = figures.per_sequence_quality;
  json.key("per_sequence_quality").begin_object();
  column(json, "quality", quality, [](const auto& r) { return r.quality; });
  column(json, "count", quality, [](const auto& r) { return static_cast<double>(r.count); });
  json.end_object();
  const auto& gc = figures.per_sequence_gc;
  json.key("per_sequence_gc").begin_object();
  column(json, "gc_percent", gc, [](const auto& r) { return r.gc_percent; });
  column(json, "count", gc, [](const auto& r) { return display_round(r.count); });
  column(json, "theoretical", gc, [](const auto& r) { return display_round(r.theoretical); });
  json.end_object();
  write_tiles(json, figures.per_tile_quality);
}

// One row per limit, spread over parallel arrays; the comparison is written as text.
void write_limits(JsonWriter& json, const tolp_internal::QcLimits& limits) {
  json.key("limits").begin_object();
  json.key("module").begin_array(true);
  for (const auto& l : limits) json.value(l.module);
  json.end_array();
  json.key("name").begin_array(true);
  for (const auto& l : limits) json.value(l.name);
  json.end_array();
  json.key("measure").begin_array(true);
  for (const auto& l : limits) json.value(l.measure);
  json.end_array();
  json.key("comparison").begin_array(true);
  for (const auto& l : limits) json.value(tolp_internal::qc_comparison_text(l.comparison));
  json.end_array();
  column(json, "warn", limits, [](const auto& l) { return display_round(l.warn); });
  column(json, "fail", limits, [](const auto& l) { return display_round(l.fail); });
  column(json, "ignore", limits, [](const auto& l) { return l.ignore; });
  json.end_object();
}

// Flattens the flags of both ends into one table, all of R1 before those of R2, with the end as a
// column. The outer index of `flags` is the end, and entries past the second are not written.
void write_flags(JsonWriter& json, const std::vector<std::vector<tolp_internal::QcFlag>>& flags) {
  static const char* const kEnds[] = {"R1", "R2"};
  // Holds pointers into `flags` instead of copies, so they are valid only while that vector is
  // unchanged.
  std::vector<std::pair<const char*, const tolp_internal::QcFlag*>> rows;
  for (size_t e = 0; e < flags.size() && e < 2; ++e)
    for (const auto& flag : flags[e]) rows.push_back({kEnds[e], &flag});
  json.key("flags").begin_object();
  json.key("end").begin_array(true);
  for (const auto& r : rows) json.value(r.first);
  json.end_array();
  json.key("module").begin_array(true);
  for (const auto& r : rows) json.value(r.second->module);
  json.end_array();
  column(json, "value", rows, [](const auto& r) { return display_round(r.second->value); });
  json.key("status").begin_array(true);
  for (const auto& r : rows) json.value(tolp_internal::qc_status_name(r.second->status));
  json.end_array();
  json.end_object();
}

void write_sample(JsonWriter& json, const ReportSample& sample) {
  static const char* const kEnds[] = {"R1", "R2"};
  json.begin_object();
  json.key("name").value(sample.name);
  json.key("group").null();
  json.key("stage").null();
  json.key("files").strings(sample.files);
  json.key("encoding").value(sample.phred33 ? "Phred+33" : "Phred+64");
  json.key("max_reads");
  // A max_reads of 0 is written as null, not as the number 0.
  if (sample.max_reads == 0) {
    json.null();
  } else {
    json.value(sample.max_reads);
  }
  json.key("ends").begin_object();
  const auto& ends = sample.summary.ends;
  // The summary decides which ends appear. The detail vectors may be shorter, even empty: the
  // checks below then leave those tables' keys out of the end's object, with no null in their
  // place.
  for (size_t e = 0; e < ends.size() && e < 2; ++e) {
    json.key(kEnds[e]).begin_object();
    write_summary_tables(json, ends[e]);
    if (e < sample.detail.ends.size()) write_quantiles(json, sample.detail.ends[e]);
    if (e < sample.detail.sequences.size()) write_sequence_tables(json, sample.detail.sequences[e]);
    json.end_object();
  }
  json.end_object();
  json.key("insert_size");
  // Depends on the number of ends, not on the rows: two ends without insert sizes give an object
  // with two empty arrays, any other number of ends gives null.
  if (ends.size() == 2) {
    json.begin_object();
    const auto& rows = sample.summary.insert_size;
    column(json, "insert_size", rows, [](const auto& r) { return r.first; });
    column(json, "count", rows, [](const auto& r) { return static_cast<double>(r.second); });
    json.end_object();
  } else {
    json.null();
  }
  write_flags(json, sample.flags);
  json.end_object();
}

}  // namespace

// Without samples the output is still a complete object, with "samples" as an empty array.
// "preprocess" is always written as an empty array.
void write_report_data(std::ostream& out, const ReportHeader& header,
                       const tolp_internal::QcLimits& limits,
                       const std::vector<ReportSample>& samples) {
  JsonWriter json(out);
  json.begin_object();
  json.key("title").value(header.title);
  json.key("tolp_version").value(header.version);
  json.key("made").value(header.made);
  write_limits(json, limits);
  json.key("samples").begin_array();
  for (const ReportSample& sample : samples) write_sample(json, sample);
  json.end_array();
  json.key("preprocess").begin_array().end_array();
  json.end_object();
  // Comes last, after the outermost object is closed.
  json.finish();
}

}  // namespace tolp_cli
