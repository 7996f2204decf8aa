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
    const size_t wanted = std::min(kSampleBlockRecords, max_records - taken);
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
