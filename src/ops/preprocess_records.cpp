#include "ops/preprocess_records.h"

#include <algorithm>
#include <stdexcept>

#include "ops/preprocess_insert_end.h"

namespace tolp_internal {

namespace {

// Counts the read as it came in and what each step planned to cut; the
// tail is taken from the untrimmed sequence.
void count_input(const tolp::Read& read, const TrimPlan& plan, MateCounts& mate,
                 TailTally& tails) {
  const size_t size = read.sequence.size();
  ++mate.reads_in;
  mate.bases_in += size;
  for (size_t s = 0; s < kTrimStepCount; ++s) {
    if (plan.removed[s] == 0) continue;
    ++mate.steps[s].reads;
    mate.steps[s].bases += plan.removed[s];
  }
  if (!plan.adapter_removed()) return;
  ++mate.cuts[plan.adapter_cut];
  mate.indel_cuts += plan.indel;
  tails.count(read.sequence.data() + plan.tail_start, size - plan.tail_start);
}

void count_reason(FilterOutcome outcome, RecordCounts& records) {
  switch (outcome) {
    case FilterOutcome::too_short: ++records.too_short; break;
    case FilterOutcome::too_long: ++records.too_long; break;
    case FilterOutcome::too_many_n: ++records.too_many_n; break;
    case FilterOutcome::low_complexity: ++records.low_complexity; break;
    case FilterOutcome::pass: break;
  }
}

// A pair's outcome: the reason either mate failed for that comes first in
// FilterOutcome's order (too short before too long, too many N, low
// complexity).
FilterOutcome pair_outcome(FilterOutcome a, FilterOutcome b) {
  if (a == FilterOutcome::pass) return b;
  if (b == FilterOutcome::pass) return a;
  return std::min(a, b);
}

// The read the record's UMI is read from; none without a UMI.
const tolp::Read* umi_source(tolp::Read* const* reads, size_t n, const UmiSettings& umi,
                             const tolp::Read* index) {
  if (umi.from == UmiSource::none) return nullptr;
  if (umi.from == UmiSource::index) {
    if (!index) throw std::runtime_error("tolp_preprocess reads the UMI from index reads it lacks");
    return index;
  }
  const size_t mate = static_cast<size_t>(umi_mate(umi));
  if (mate >= n) throw std::runtime_error("tolp_preprocess reads the UMI from a mate it lacks");
  return reads[mate];
}

// Trims the read to its plan and gives its name the record's UMI.
void write_read(tolp::Read& read, const TrimPlan& plan, const RecordUmi& umi) {
  append_umi(read.name, umi);
  apply_trim(read, plan);
}

}  // namespace

RecordDestinations preprocess_record(tolp::Read* const* reads, size_t n,
                                     const RecordSettings& settings, PreprocessCounts& counts,
                                     const tolp::Read* index) {
  if (n != settings.mates.size() || n > counts.mates.size() || n > 2)
    throw std::runtime_error("tolp_preprocess expects one read per input in each record");
  RecordUmi umi;
  const tolp::Read* source = umi_source(reads, n, settings.umi, index);
  const bool umi_missing = source && !take_umi(*source, settings.umi, umi);
  const size_t insert = n == 2 && settings.read_through ? read_through_length(*reads[0], *reads[1])
                                                        : TrimPlan::kNone;
  TrimPlan plans[2];
  FilterOutcome outcomes[2] = {FilterOutcome::pass, FilterOutcome::pass};
  for (size_t m = 0; m < n; ++m) plans[m] = plan_ends(*reads[m], settings.mates[m], insert);
  plan_insert_ends(reads, n, settings.mates.data(), plans);
  for (size_t m = 0; m < n; ++m) {
    count_input(*reads[m], plans[m], counts.mates[m], counts.tails[m]);
    counts.mates[m].umi_reads += umi.length > 0;
    // A read without its whole UMI could not be told from others at
    // deduplication: the record goes, mates and all.
    outcomes[m] = umi_missing ? FilterOutcome::too_short
                              : filter_read(*reads[m], plans[m], settings.filters);
  }
  ++counts.records.input;
  const FilterOutcome record = n == 2 ? pair_outcome(outcomes[0], outcomes[1]) : outcomes[0];
  RecordDestinations destinations;
  if (record == FilterOutcome::pass) {
    ++counts.records.output;
    for (size_t m = 0; m < n; ++m) {
      write_read(*reads[m], plans[m], umi);
      ++counts.mates[m].reads_out;
      counts.mates[m].bases_out += plans[m].length();
      destinations.mate[m] = Destination::output;
    }
    return destinations;
  }
  count_reason(record, counts.records);
  if (settings.unpaired.empty()) return destinations;
  for (size_t m = 0; m < n; ++m) {
    if (outcomes[m] != FilterOutcome::pass) continue;
    write_read(*reads[m], plans[m], umi);
    ++counts.mates[m].unpaired_reads;
    counts.mates[m].unpaired_bases += plans[m].length();
    destinations.mate[m] = Destination::unpaired;
  }
  return destinations;
}

}  // namespace tolp_internal
