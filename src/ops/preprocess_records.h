// One input record through preprocessing: a read, or a pair whose mates
// are kept or dropped together. Decides where each read goes and counts
// it on the calling thread's counts.
#ifndef TOLP_OPS_PREPROCESS_RECORDS_H
#define TOLP_OPS_PREPROCESS_RECORDS_H

#include <string>
#include <utility>
#include <vector>

#include "core/read.h"
#include "ops/preprocess_counts.h"
#include "ops/preprocess_trim.h"

namespace tolp_internal {

struct RecordSettings {
  std::vector<TrimSettings> mates;  // one per input
  FilterSettings filters;
  std::vector<std::string> output;    // one per input
  std::vector<std::string> unpaired;  // empty, or one per mate of a pair
};

using OutputReads = std::vector<std::pair<std::string, tolp::Read>>;

// The reads of one record (one per input) to write, with their outputs.
// A pair is dropped when either mate fails a filter; the mate that passed
// then goes to its unpaired output, when there is one.
OutputReads preprocess_record(std::vector<tolp::Read>& reads, const RecordSettings& settings,
                              PreprocessCounts& counts);

}  // namespace tolp_internal

#endif
