// One input record through preprocessing: a read, or a pair whose mates
// are kept or dropped together. Decides where each read goes and counts
// it on the calling thread's counts.
#ifndef TOLP_OPS_PREPROCESS_RECORDS_H
#define TOLP_OPS_PREPROCESS_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/read.h"
#include "ops/preprocess_counts.h"
#include "ops/preprocess_trim.h"
#include "ops/preprocess_umi.h"

namespace tolp_internal {

struct RecordSettings {
  std::vector<TrimSettings> mates;  // one per input
  bool read_through = true;         // pairs: cut both mates where their overlap shows the insert ends
  UmiSettings umi;                  // the UMI each record's names are given, if any
  FilterSettings filters;
  std::vector<std::string> output;    // one per input
  std::vector<std::string> unpaired;  // empty, or one per mate of a pair
};

// Where one mate of a record goes: nowhere, settings.output[m] or
// settings.unpaired[m].
enum class Destination : uint8_t { dropped, output, unpaired };

struct RecordDestinations {
  Destination mate[2] = {Destination::dropped, Destination::dropped};
};

// Trims the `n` reads of one record (one per mate) in place and says
// where each goes. A pair is dropped when either mate fails a filter; the
// mate that passed then goes to its unpaired output, when there is one.
// With a UMI, every read written carries it in its name; `index` is the
// record's index read when the UMI is read from one. A record whose UMI
// read is shorter than the UMI is dropped whole as too short.
RecordDestinations preprocess_record(tolp::Read* const* reads, size_t n,
                                     const RecordSettings& settings, PreprocessCounts& counts,
                                     const tolp::Read* index = nullptr);

}  // namespace tolp_internal

#endif
