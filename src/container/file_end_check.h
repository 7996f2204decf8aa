// The rules that the blocks of one .tolp file follow, from first to last,
// once they carry seals (container/block_seal.h): every block is sealed,
// the last one says so and nothing follows it. A file cut at a block
// boundary is found at its end; a file without seals, as written before
// they came in, has nothing to check. A file holding only its 16-byte
// header has no block to carry the mark and reads as empty.
#ifndef TOLP_CONTAINER_FILE_END_CHECK_H
#define TOLP_CONTAINER_FILE_END_CHECK_H

#include "container/block_format.h"

namespace tolp_internal {

class FileEndCheck {
 public:
  // Before a block is read: refuses bytes after the block marked last.
  void before_block() const;
  // After a block decoded with `mark`: refuses a file that mixes sealed
  // and unsealed blocks.
  void after_block(SealMark mark);
  // At the end of the data: a sealed file must have ended with its last
  // block, else it was cut (TruncatedInputError).
  void at_end() const;

 private:
  enum class Kind { unknown, unsealed, sealed } kind_ = Kind::unknown;
  bool ended_ = false;  // the block marked last was read
};

}  // namespace tolp_internal

#endif
