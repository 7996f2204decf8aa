/*
 * Lays out reads as one text that exists only as offsets until a range is copied. The constructors
 * call measure, which checks the reads and records where each one starts; copy then finds its
 * first record by binary search. The reads must stay unchanged in between, since the offsets come
 * from their lengths. copy changes no member, so threads may copy separate ranges at once.
 */
#include "io/fastq_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <stdexcept>

namespace tolp_internal {

ReadPointers pointers_to(const std::vector<tolp::Read>& reads) {
  ReadPointers pointers;
  pointers.reserve(reads.size());
  for (const tolp::Read& read : reads) pointers.push_back(&read);
  return pointers;
}

// owned_ is declared before reads_, so it is already filled when reads_ is bound to it; swapping
// the declarations would break this.
FastqText::FastqText(const std::vector<tolp::Read>& reads, RecordLayout layout)
    : layout_(layout), owned_(pointers_to(reads)), reads_(owned_) {
  measure();
}

FastqText::FastqText(const ReadPointers& reads, RecordLayout layout)
    : layout_(layout), reads_(reads) {
  measure();
}

size_t FastqText::record_size(const tolp::Read& read) const {
  // The 3 counts '>' and two line ends; the 6 below counts '@', four line ends and '+'. Both must
  // match what copy puts out, or every later offset is wrong.
  if (layout_ == RecordLayout::fasta) return read.name.size() + read.sequence.size() + 3;
  return read.name.size() + read.sequence.size() + read.quality.size() + 6;
}

void FastqText::measure() {
  starts_.reserve(reads_.size() + 1);
  size_t at = 0;
  for (const tolp::Read* read : reads_) {
    // Outputs refuse inputs without qualities when they open
    // (OutputOpener); a read whose quality still does not fit its bases
    // never passes for a FASTQ record.
    if (layout_ == RecordLayout::fastq && read->quality.size() != read->sequence.size())
      throw std::runtime_error("read " + read->name +
                               ": sequence and quality lengths differ, no FASTQ record");
    starts_.push_back(at);
    at += record_size(*read);
  }
  // The closing total makes size() work for an empty block too, where starts_ is just {0}.
  starts_.push_back(at);
}

void FastqText::copy(size_t from, size_t length, char* out) const {
  if (length == 0) return;
  // The record holding byte `from`, then records until `length` are out.
  size_t r = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), from) -
                                 starts_.begin()) - 1;
  // With starts_ {0, 16, 36} and from = 20, upper_bound stops at index 2, so r = 1 and skip = 4.
  size_t skip = from - starts_[r];
  size_t left = length;
  // Consumes `skip` across the leading pieces, then copies. Once `left` is 0 the remaining pieces
  // of the record copy nothing.
  auto put = [&](const char* data, size_t size) {
    if (skip >= size) {
      skip -= size;
      return;
    }
    const size_t take = std::min(size - skip, left);
    std::memcpy(out, data + skip, take);
    out += take;
    left -= take;
    skip = 0;
  };
  // Only `left` ends the loop, so from + length must not exceed size().
  for (; left > 0; ++r) {
    const tolp::Read& read = *reads_[r];
    if (layout_ == RecordLayout::fasta) {
      put(">", 1);
      put(read.name.data(), read.name.size());
      put("\n", 1);
      put(read.sequence.data(), read.sequence.size());
      put("\n", 1);
      continue;
    }
    put("@", 1);
    put(read.name.data(), read.name.size());
    put("\n", 1);
    put(read.sequence.data(), read.sequence.size());
    put("\n+\n", 3);
    put(read.quality.data(), read.quality.size());
    put("\n", 1);
  }
}

}  // namespace tolp_internal
