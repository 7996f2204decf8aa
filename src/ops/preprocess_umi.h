// UMIs into read names. A record's UMI is read from the start of one mate
// (after some skipped bases, which go with it) or from an index read read
// in step with the mates, and is appended with "_" to the first word of
// every mate's name, as UMI-tools extract does: deduplication after
// alignment finds it there, and both mates' names still agree.
#ifndef TOLP_OPS_PREPROCESS_UMI_H
#define TOLP_OPS_PREPROCESS_UMI_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/read.h"

namespace tolp_internal {

// The longest UMI taken: UMIs are short random tags (6 to 16 bases in
// common kits), and the bound keeps a record's UMI in a fixed buffer.
constexpr int kMaxUmiLength = 64;

enum class UmiSource : uint8_t { none, r1, r2, index };

struct UmiSettings {
  UmiSource from = UmiSource::none;
  int length = 0;     // bases of the UMI, 1 to kMaxUmiLength
  int skip = 0;       // bases before it, removed from a mate with it
  std::string index;  // from index: the index-read file
};

// The name of each source: "none", "R1", "R2", "index".
const char* umi_source_name(UmiSource from);

// The source of that name; throws for another name.
UmiSource umi_source_named(const std::string& name);

// Throws the message of the first setting that is unusable.
void check_umi_settings(const UmiSettings& umi, bool paired);

// The mate the UMI is cut from (0 for R1, 1 for R2), or -1 when it is cut
// from no mate (none, or the index reads).
int umi_mate(const UmiSettings& umi);

// Bases the UMI takes off mate `mate`: skip + length for the mate it is
// read from, else 0.
size_t umi_bases_of_mate(const UmiSettings& umi, size_t mate);

// One record's UMI, copied out of its read so that trimming that read
// later does not move it.
struct RecordUmi {
  std::array<char, kMaxUmiLength> bases{};
  size_t length = 0;  // 0: no UMI
};

// The UMI of `source`, the read it is read from; false (and no UMI) when
// that read is shorter than skip + length.
bool take_umi(const tolp::Read& source, const UmiSettings& umi, RecordUmi& taken);

// Appends "_" and `umi` to the first word of `name` (the name up to its
// first space or tab), before a trailing "/1" or "/2" so that mates and
// aligners still pair the names: "r7/1 x" becomes "r7_ACGT/1 x". Grows
// the name in place: no allocation while its capacity suffices.
void append_umi(std::string& name, const RecordUmi& umi);

}  // namespace tolp_internal

#endif
