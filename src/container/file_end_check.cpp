/*
 * Tracks the seal marks of one file's blocks in order, with before_block and after_block called
 * around each block and at_end once the data runs out.
 */
#include "container/file_end_check.h"

#include "core/errors.h"

namespace tolp_internal {

void FileEndCheck::before_block() const {
  if (ended_) throw FormatError("TOLP data after the last block of the file");
}

void FileEndCheck::after_block(SealMark mark) {
  const Kind kind = mark == SealMark::absent ? Kind::unsealed : Kind::sealed;
  // The first block sets the kind that later ones must match.
  if (kind_ != Kind::unknown && kind_ != kind)
    throw FormatError("TOLP file mixes blocks with and without seals");
  kind_ = kind;
  ended_ = mark == SealMark::last_block;
}

void FileEndCheck::at_end() const {
  if (kind_ == Kind::sealed && !ended_)
    throw TruncatedInputError("TOLP file cut at a block boundary (its last block is missing)");
}

}  // namespace tolp_internal
