/*
 * Takes a UMI out of a read and puts it into read names. The settings must pass check_umi_settings
 * first, because later functions cast skip and length to size_t without looking for negative
 * values. take_umi then fills a RecordUmi, and append_umi splices it into each name it is given.
 */
#include "ops/preprocess_umi.h"

#include <cstring>
#include <stdexcept>

#include "core/errors.h"
#include "ops/mate_check.h"

namespace tolp_internal {

const char* umi_source_name(UmiSource from) {
  switch (from) {
    case UmiSource::r1: return "R1";
    case UmiSource::r2: return "R2";
    case UmiSource::index: return "index";
    default: return "none";
  }
}

UmiSource umi_source_named(const std::string& name) {
  for (const UmiSource from : {UmiSource::none, UmiSource::r1, UmiSource::r2, UmiSource::index})
    if (name == umi_source_name(from)) return from;
  throw ArgumentError("umi from must be \"R1\", \"R2\" or \"index\"");
}

void check_umi_settings(const UmiSettings& umi, bool paired) {
  // Two booleans are compared, so this refuses the index source without a file and also a file
  // named for any other source, none included.
  if ((umi.from == UmiSource::index) != !umi.index.empty())
    throw ArgumentError("umi index reads are given exactly when the UMI is taken from them");
  if (umi.from == UmiSource::none) return;
  if (umi.length < 1 || umi.length > kMaxUmiLength)
    throw ArgumentError("umi length must be between 1 and " + std::to_string(kMaxUmiLength));
  if (umi.skip < 0) throw ArgumentError("umi skip must be >= 0");
  if (umi.from == UmiSource::r2 && !paired)
    throw ArgumentError("umi from R2 needs paired input");
}

int umi_mate(const UmiSettings& umi) {
  if (umi.from == UmiSource::r1) return 0;
  if (umi.from == UmiSource::r2) return 1;
  return -1;
}

size_t umi_bases_of_mate(const UmiSettings& umi, size_t mate) {
  if (umi_mate(umi) != static_cast<int>(mate)) return 0;
  return static_cast<size_t>(umi.skip) + static_cast<size_t>(umi.length);
}

bool take_umi(const tolp::Read& source, const UmiSettings& umi, RecordUmi& taken) {
  const size_t skip = static_cast<size_t>(umi.skip);
  const size_t length = static_cast<size_t>(umi.length);
  taken.length = 0;
  // With skip 2 and length 8, a read of 9 bases yields no UMI, while one of 10 yields its last 8.
  if (length == 0 || length > taken.bases.size() || source.sequence.size() < skip + length)
    return false;
  std::memcpy(taken.bases.data(), source.sequence.data() + skip, length);
  taken.length = length;
  return true;
}

void append_umi(std::string& name, const RecordUmi& umi) {
  if (umi.length == 0) return;
  // The part of the name that mates share ends where the UMI goes.
  const size_t at = mate_key(name).size();
  // One insertion opens the whole gap, so the tail moves once, and the copy then overwrites all
  // the underscores but the first. For r7/1 and ACGT, at is 2 and the name goes through r7_____/1
  // to r7_ACGT/1.
  name.insert(at, umi.length + 1, '_');
  std::memcpy(&name[at + 1], umi.bases.data(), umi.length);
}

}  // namespace tolp_internal
