/*
 * Keeps the last decoded block and a position in it, so that one block can serve several requests.
 */
#include "container/decoded_block.h"

#include <algorithm>

#include "core/reused_string.h"

namespace tolp_internal {

SealMark DecodedBlock::decode(const CompressedReadBlock& block) {
  SealMark mark;
  try {
    mark = decompress_block_into(block, reads_);
  } catch (...) {
    // The reads may be half overwritten, so the position goes to the end and exhausted() holds.
    next_ = reads_.size();
    throw;
  }
  next_ = 0;
  return mark;
}

size_t DecodedBlock::hand_out(std::vector<tolp::Read>& out, size_t filled, size_t wanted) {
  const size_t take = std::min(wanted, reads_.size() - next_);
  if (filled == 0 && next_ == 0 && take == reads_.size()) {
    out.swap(reads_);
    next_ = reads_.size();  // what came back is the caller's old reads
    return take;
  }
  // Only grows the vector; cutting off stale reads is left to the caller.
  if (out.size() < filled + take) out.resize(filled + take);
  for (size_t i = 0; i < take; ++i) copy_read_reused(out[filled + i], reads_[next_ + i]);
  next_ += take;
  return take;
}

}  // namespace tolp_internal
