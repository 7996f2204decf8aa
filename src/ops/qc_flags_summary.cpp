/*
 * Turns the tables of a native summary into QcEndInput columns and grades each end with qc_flags.
 * The basic tables are filled for every end; quantiles and sequence figures are added only where
 * the detail has an entry for that end. Tables never filled stay nullopt, which becomes no data in
 * the grading.
 */
#include "ops/qc_flags_summary.h"

namespace tolp_internal {

namespace {

std::vector<QcEndInput::KeyCount> key_counts(const CountRows& rows) {
  std::vector<QcEndInput::KeyCount> counts;
  counts.reserve(rows.size());
  for (const auto& [key, count] : rows)
    counts.push_back({static_cast<double>(key), static_cast<double>(count)});
  return counts;
}

void add_end_tables(QcEndInput& input, const EndTables& tables) {
  // The read count lets the grading tell an end without reads, which has no data, from one where
  // no sequence is over-represented, which has the value 0.
  input.reads = tables.basic_stats.total_sequences;
  // emplace makes the table present even when there are no rows to copy. An empty base table still
  // ends as no data, because no group is formed from it.
  std::vector<QcEndInput::BaseCount>& content = input.base_content.emplace();
  content.reserve(tables.per_base_content.size());
  for (const ContentRow& row : tables.per_base_content)
    content.push_back({row.position, row.base, static_cast<double>(row.count)});
  input.lengths = key_counts(tables.length_distribution);
}

void add_quantiles(QcEndInput& input, const std::vector<DetailRow>& rows) {
  std::vector<QcEndInput::BaseQuality>& quality = input.base_quality.emplace();
  quality.reserve(rows.size());
  for (const DetailRow& row : rows)
    quality.push_back({row.position, static_cast<double>(row.q25), static_cast<double>(row.q50)});
}

void add_sequence_figures(QcEndInput& input, const SequenceFigures& figures) {
  input.remaining_percent = figures.duplication.remaining_percent;
  // Here presence matters: an empty list that is present means that nothing was found, while
  // nullopt would mean that it was not measured.
  std::vector<double>& overrepresented = input.overrepresented_percent.emplace();
  for (const OverrepresentedRow& row : figures.overrepresented)
    overrepresented.push_back(row.percent);
  std::vector<QcEndInput::AdapterShare>& adapters = input.adapter_content.emplace();
  adapters.reserve(figures.adapter_content.size());
  for (const AdapterContentRow& row : figures.adapter_content)
    adapters.push_back({row.adapter, row.position, row.fraction});
  std::vector<QcEndInput::KeyCount>& qualities = input.sequence_quality.emplace();
  for (const SequenceQualityRow& row : figures.per_sequence_quality)
    qualities.push_back({static_cast<double>(row.quality), static_cast<double>(row.count)});
  std::vector<QcEndInput::GcCount>& gc = input.sequence_gc.emplace();
  for (const GcRow& row : figures.per_sequence_gc) gc.push_back({row.count, row.theoretical});
  std::vector<QcEndInput::TileDeviation>& tiles = input.tile_deviation.emplace();
  tiles.reserve(figures.per_tile_quality.size());
  for (const TileRow& row : figures.per_tile_quality)
    tiles.push_back({row.tile, row.position, row.deviation});
}

}  // namespace

std::vector<QcEndInput> qc_end_inputs(const SummaryResult& summary, const SummaryDetail* detail) {
  std::vector<QcEndInput> inputs(summary.ends.size());
  for (size_t e = 0; e < inputs.size(); ++e) {
    add_end_tables(inputs[e], summary.ends[e]);
    if (detail == nullptr) continue;
    // The detail's two vectors are checked separately, so an end may get its quantiles without its
    // sequence figures, or the reverse.
    if (e < detail->ends.size()) add_quantiles(inputs[e], detail->ends[e]);
    if (e < detail->sequences.size()) add_sequence_figures(inputs[e], detail->sequences[e]);
  }
  return inputs;
}

std::vector<std::vector<QcFlag>> summary_qc_flags(const SummaryResult& summary,
                                                  const SummaryDetail* detail,
                                                  const QcLimits& limits) {
  std::vector<std::vector<QcFlag>> flags;
  // The returned vector lives until the loop ends, and the flags hold no reference to it: their
  // values are copies and their module names come from the limits.
  for (const QcEndInput& input : qc_end_inputs(summary, detail))
    flags.push_back(qc_flags(input, limits));
  return flags;
}

}  // namespace tolp_internal
