// The reads of the container block a reader decoded last, handed out in
// pieces of any size. Reads are copied into the caller's vector, whose
// strings keep their capacity, and the cache keeps its own for the next
// block: reading a container allocates nothing per read once warm. A
// caller that takes a whole block at once gets it by a swap of vectors.
#ifndef TOLP_CONTAINER_DECODED_BLOCK_H
#define TOLP_CONTAINER_DECODED_BLOCK_H

#include <cstddef>
#include <vector>

#include "container/block_format.h"
#include "core/read.h"

namespace tolp_internal {

class DecodedBlock {
 public:
  bool exhausted() const { return next_ == reads_.size(); }
  // Decodes `block` in place of the last one and returns its seal mark; a
  // failure leaves nothing to hand out.
  SealMark decode(const CompressedReadBlock& block);
  // Puts up to `wanted` reads at out[filled], ...; returns how many.
  size_t hand_out(std::vector<tolp::Read>& out, size_t filled, size_t wanted);

 private:
  std::vector<tolp::Read> reads_;
  size_t next_ = 0;  // first read not yet handed out
};

}  // namespace tolp_internal

#endif
