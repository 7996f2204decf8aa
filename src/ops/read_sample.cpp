#include "ops/read_sample.h"

#include <algorithm>

#include <sys/stat.h>

#include "core/path_format.h"
#include "engine/serial_engine.h"

namespace tolp_internal {

namespace {

// Records taken from each input at a time: large enough that the readers'
// per-call costs vanish, small enough that the last, partial call over-reads
// little past max_records.
constexpr size_t kSampleBlockRecords = 4096;
// Records of the first call, before the reads' length is known: 4096 reads
// of a megabase would hold gigabytes to keep a few of them.
constexpr size_t kFirstSampleRecords = 16;

// Records the next call takes: about as many as the bases left can still
// hold at the mean length so far (one more, to see where the bases run
// out). Which records the sample keeps does not depend on this, only how
// much is read past them.
size_t records_wanted(size_t taken, size_t max_records, const std::vector<size_t>& bases,
                      size_t max_bases) {
  size_t wanted = std::min(kSampleBlockRecords, max_records - taken);
  if (taken == 0) return std::min(wanted, kFirstSampleRecords);
  const size_t most = *std::max_element(bases.begin(), bases.end());
  const size_t mean = std::max<size_t>(1, most / taken);
  const size_t left = max_bases > most ? max_bases - most : 0;
  return std::max<size_t>(1, std::min(wanted, left / mean + 1));
}

std::string upper_case(const std::string& sequence) {
  std::string upper(sequence);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

bool names_a_descriptor(const std::string& path) {
  return path == "-" || path == "/dev/stdin" || path.rfind("/dev/fd/", 0) == 0 ||
         path.rfind("/proc/self/fd/", 0) == 0;
}

}  // namespace

ReadSample read_sample(const std::vector<std::string>& inputs, size_t max_records,
                       size_t max_bases) {
  ReadSample sample;
  sample.mates.resize(inputs.size());
  std::vector<InputReader> readers = open_readers(inputs);
  std::vector<std::vector<tolp::Read>> blocks(inputs.size());
  std::vector<size_t> bases(inputs.size(), 0);
  size_t taken = 0;
  while (!readers.empty() && taken < max_records) {
    const size_t wanted = records_wanted(taken, max_records, bases, max_bases);
    size_t got = wanted;
    for (size_t k = 0; k < readers.size(); ++k) {
      readers[k]->read_block(blocks[k], wanted);
      got = std::min(got, blocks[k].size());
    }
    size_t kept = 0;
    for (; kept < got; ++kept) {
      bool fits = true;
      for (size_t k = 0; k < readers.size(); ++k)
        fits = fits && bases[k] + blocks[k][kept].sequence.size() <= max_bases;
      if (!fits) break;
      for (size_t k = 0; k < readers.size(); ++k) {
        bases[k] += blocks[k][kept].sequence.size();
        sample.mates[k].push_back(upper_case(blocks[k][kept].sequence));
      }
    }
    taken += kept;
    if (kept < wanted) break;
  }
  return sample;
}

bool can_read_twice(const std::string& path) {
  if (is_mem_key(path)) return true;
  if (names_a_descriptor(path)) return false;
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace tolp_internal
