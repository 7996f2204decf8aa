// The FASTQ (or FASTA) text of a block of reads, addressable by byte range
// without being assembled: compressors format just the piece they encode,
// so a block is never held twice in memory as reads and as text.
#ifndef TOLP_IO_FASTQ_TEXT_H
#define TOLP_IO_FASTQ_TEXT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/read.h"
#include "core/read_pointers.h"
#include "io/fastq_format.h"

namespace tolp_internal {

// Points at every read of `reads`.
ReadPointers pointers_to(const std::vector<tolp::Read>& reads);

class FastqText {
 public:
  // Both keep a reference: the reads must outlive the text.
  explicit FastqText(const std::vector<tolp::Read>& reads,
                     RecordLayout layout = RecordLayout::fastq);
  explicit FastqText(const ReadPointers& reads, RecordLayout layout = RecordLayout::fastq);
  FastqText(const FastqText&) = delete;
  FastqText& operator=(const FastqText&) = delete;

  size_t size() const { return starts_.back(); }
  // Writes text bytes [from, from + length) to `out`.
  void copy(size_t from, size_t length, char* out) const;

 private:
  void measure();

  size_t record_size(const tolp::Read& read) const;

  RecordLayout layout_;
  ReadPointers owned_;  // for a vector of reads
  const ReadPointers& reads_;
  std::vector<size_t> starts_;  // text offset of each record, then the total
};

}  // namespace tolp_internal

#endif
