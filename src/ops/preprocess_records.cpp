#include "ops/preprocess_records.h"

#include <stdexcept>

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
  if (plan.tail_start != TrimPlan::kNone)
    tails.count(read.sequence.data() + plan.tail_start, size - plan.tail_start);
}

void count_reason(FilterOutcome outcome, RecordCounts& records) {
  if (outcome == FilterOutcome::too_short)
    ++records.too_short;
  else
    ++records.too_many_n;
}

// The worse of two outcomes for a pair: too short wins over too many N.
FilterOutcome pair_outcome(FilterOutcome a, FilterOutcome b) {
  if (a == FilterOutcome::too_short || b == FilterOutcome::too_short)
    return FilterOutcome::too_short;
  if (a == FilterOutcome::too_many_n || b == FilterOutcome::too_many_n)
    return FilterOutcome::too_many_n;
  return FilterOutcome::pass;
}

}  // namespace

RecordDestinations preprocess_record(tolp::Read* const* reads, size_t n,
                                     const RecordSettings& settings, PreprocessCounts& counts) {
  if (n != settings.mates.size() || n > counts.mates.size() || n > 2)
    throw std::runtime_error("tolp_preprocess expects one read per input in each record");
  const size_t insert = n == 2 ? read_through_length(*reads[0], *reads[1]) : TrimPlan::kNone;
  TrimPlan plans[2];
  FilterOutcome outcomes[2] = {FilterOutcome::pass, FilterOutcome::pass};
  for (size_t m = 0; m < n; ++m) {
    plans[m] = plan_trim(*reads[m], settings.mates[m], insert);
    count_input(*reads[m], plans[m], counts.mates[m], counts.tails[m]);
    outcomes[m] = filter_read(*reads[m], plans[m], settings.filters);
  }
  ++counts.records.input;
  const FilterOutcome record = n == 2 ? pair_outcome(outcomes[0], outcomes[1]) : outcomes[0];
  RecordDestinations destinations;
  if (record == FilterOutcome::pass) {
    ++counts.records.output;
    for (size_t m = 0; m < n; ++m) {
      apply_trim(*reads[m], plans[m]);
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
    apply_trim(*reads[m], plans[m]);
    ++counts.mates[m].unpaired_reads;
    counts.mates[m].unpaired_bases += plans[m].length();
    destinations.mate[m] = Destination::unpaired;
  }
  return destinations;
}

}  // namespace tolp_internal
