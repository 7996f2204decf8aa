/*
 * Flattens the detail tables into rows of one figure each. add_detail_rows() goes through the read
 * ends and gives each a DetailRows, which stamps the end's name on whatever add_end() passes to it
 * and appends to the caller's vector. Rows come out table by table, in the order add_end() visits
 * them, and rows already in the vector stay in front.
 */
#include "summary_detail_tsv.h"

namespace tolp_cli {

namespace {

// Holds a reference to the caller's vector, which must outlive it.
class DetailRows {
 public:
  DetailRows(std::vector<TsvRow>& rows, std::string end) : rows_(rows), end_(std::move(end)) {}

  void add(const char* table, const std::string& key, const std::string& name,
           const std::string& value) {
    rows_.push_back({end_, table, key, name, value});
  }

  // The last position of a row, only in tables whose rows group positions.
  template <class Row>
  void add_position_end(const char* table, const std::vector<Row>& rows) {
    // Decided for the table as a whole: once it spans positions, each of its rows gets a
    // position_end, even one that covers a single position.
    if (!tolp_internal::spans_positions(rows)) return;
    for (const Row& row : rows)
      add(table, std::to_string(row.position), "position_end", std::to_string(row.position_end));
  }

 private:
  std::vector<TsvRow>& rows_;
  std::string end_;
};

// A quantile row becomes six TSV rows under one key: position 5 with a q10 of 20 gives the key
// "5", the name "q10" and the value "20", then four more scores and n_fraction.
void add_end(DetailRows& out, const std::vector<tolp_internal::DetailRow>& quantiles,
             const tolp_internal::SequenceFigures& figures) {
  const char* table = "per_base_quality_quantiles";
  for (const auto& row : quantiles) {
    const std::string key = std::to_string(row.position);
    const std::pair<const char*, int> scores[] = {
        {"q10", row.q10}, {"q25", row.q25}, {"q50", row.q50}, {"q75", row.q75}, {"q90", row.q90}};
    for (const auto& [name, score] : scores) out.add(table, key, name, std::to_string(score));
    out.add(table, key, "n_fraction", tsv_number(row.n_fraction));
  }
  out.add_position_end(table, quantiles);
  const tolp_internal::DuplicationFigures& duplication = figures.duplication;
  for (const auto& row : duplication.rows) {
    out.add("duplication_levels", row.level, "distinct_percent", tsv_number(row.distinct_percent));
    out.add("duplication_levels", row.level, "reads_percent", tsv_number(row.reads_percent));
  }
  // Totals belong to no level, so "NA" fills the key column.
  out.add("duplication_totals", "NA", "tracked_reads",
          tsv_number(static_cast<double>(duplication.tracked_reads)));
  out.add("duplication_totals", "NA", "distinct_sequences",
          tsv_number(static_cast<double>(duplication.distinct_sequences)));
  out.add("duplication_totals", "NA", "remaining_percent",
          tsv_number(duplication.remaining_percent));
  // Over-represented sequences are keyed by rank, most frequent first.
  for (size_t r = 0; r < figures.overrepresented.size(); ++r) {
    const auto& row = figures.overrepresented[r];
    // The rank is just the index plus one, 1 for the first row. Nothing is sorted here, so the
    // figures must arrive in rank order.
    const std::string key = std::to_string(r + 1);
    out.add("overrepresented_sequences", key, "sequence", row.sequence);
    out.add("overrepresented_sequences", key, "count", std::to_string(row.count));
    out.add("overrepresented_sequences", key, "percent", tsv_number(row.percent));
    // An empty source is written as "NA" to keep the column filled; the JSON output writes null
    // for the same case.
    out.add("overrepresented_sequences", key, "source", row.source.empty() ? "NA" : row.source);
  }
  for (const auto& row : figures.adapter_content)
    out.add("adapter_content", std::to_string(row.position), row.adapter,
            tsv_number(row.fraction));
  out.add_position_end("adapter_content", figures.adapter_content);
  for (const auto& row : figures.per_sequence_quality)
    out.add("per_sequence_quality", std::to_string(row.quality), "count",
            std::to_string(row.count));
  for (const auto& row : figures.per_sequence_gc) {
    const std::string key = std::to_string(row.gc_percent);
    out.add("per_sequence_gc", key, "count", tsv_number(row.count));
    out.add("per_sequence_gc", key, "theoretical", tsv_number(row.theoretical));
  }
  // The tile goes into the name column with a prefix, so tile 1101 is named "tile_1101" under its
  // position's key.
  for (const auto& row : figures.per_tile_quality)
    out.add("per_tile_quality", std::to_string(row.position), "tile_" + row.tile,
            tsv_number(row.deviation));
  out.add_position_end("per_tile_quality", figures.per_tile_quality);
}

}  // namespace

void add_detail_rows(std::vector<TsvRow>& rows, const tolp_internal::SummaryDetail& detail) {
  static const char* const kEnds[] = {"R1", "R2"};
  // ends[e] and sequences[e] describe the same read end. The loop stops at the shorter vector, so
  // an end without sequence figures gets no rows at all, and the limit of 2 keeps the index inside
  // kEnds.
  for (size_t e = 0; e < detail.ends.size() && e < detail.sequences.size() && e < 2; ++e) {
    DetailRows out(rows, kEnds[e]);
    add_end(out, detail.ends[e], detail.sequences[e]);
  }
}

}  // namespace tolp_cli
