// The FASTQ text of a block of reads, addressable by byte range without
// being assembled: compressors format just the piece they encode, so a
// block is never held twice in memory as reads and as text.
#ifndef TOLP_IO_FASTQ_TEXT_H
#define TOLP_IO_FASTQ_TEXT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/read.h"

namespace tolp_internal {

class FastqText {
 public:
  explicit FastqText(const std::vector<tolp::Read>& reads);

  size_t size() const { return starts_.back(); }
  // Writes text bytes [from, from + length) to `out`.
  void copy(size_t from, size_t length, char* out) const;

 private:
  const std::vector<tolp::Read>& reads_;
  std::vector<size_t> starts_;  // text offset of each record, then the total
};

}  // namespace tolp_internal

#endif
