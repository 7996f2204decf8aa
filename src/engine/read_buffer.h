// Reads gathered for one container block. Clearing keeps the reads and
// their strings, so refilling a buffer copies bytes into capacity it
// already has instead of allocating.
#ifndef TOLP_ENGINE_READ_BUFFER_H
#define TOLP_ENGINE_READ_BUFFER_H

#include <cstddef>
#include <vector>

#include "core/read.h"
#include "core/reused_string.h"

namespace tolp_internal {

class ReadBuffer {
 public:
  // Keeps the addresses of the reads stable while at most `reads` are held.
  void reserve(size_t reads) { reads_.reserve(reads); }
  // The copy, which stays where it is until the buffer grows past what
  // was reserved.
  const tolp::Read& push_copy(const tolp::Read& read) {
    if (size_ == reads_.size()) {
      reads_.push_back(read);
    } else {
      copy_read_reused(reads_[size_], read);
    }
    return reads_[size_++];
  }
  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  const tolp::Read* data() const { return reads_.data(); }

 private:
  std::vector<tolp::Read> reads_;
  size_t size_ = 0;
};

}  // namespace tolp_internal

#endif
