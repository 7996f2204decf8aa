// The seal of a container block: a Zstandard skippable frame at the end of
// the block's first section (the name-length array) that holds a CRC-32 of
// every header field that can change a read (read count, sizes, width
// codes, packed flag) and of the name prefix, and marks the last block of
// a file. Decoders that know nothing of it decode the section as before,
// since Zstandard skips skippable frames; the frames of the sections carry
// their own content checksums, so together every byte of a sealed block is
// checked.
//
// Seal bytes (20), all integers little-endian:
//   0  4  skippable frame magic 0x184D2A5A
//   4  4  payload size, 12
//   8  4  "SEAL"
//  12  1  seal version, 1
//  13  1  flags: bit 0 = last block of the file; other bits zero
//  14  2  zero
//  16  4  CRC-32 (as gzip's) over bytes 8 to 15 of the seal, then the block
//         header (metadata word and nine values, as stored), then the
//         name prefix
#ifndef TOLP_CONTAINER_BLOCK_SEAL_H
#define TOLP_CONTAINER_BLOCK_SEAL_H

#include <cstddef>

#include "container/block_format.h"

namespace tolp_internal {

constexpr size_t kBlockSealSize = 20;

// Gives `block` its seal, marked last or not: appended when the block has
// none (a block of an older file), else stamped again. The checksum is
// computed from the block's fields, so a block whose header or prefix was
// changed in memory is sealed as it is now.
void seal_block(CompressedReadBlock& block, bool last);

// Where the seal starts in `name_lengths`, or its size when the section
// holds Zstandard frames only. A section whose frames cannot be delimited
// throws the section's decoding error; any skippable frame in it that is
// not a well-formed seal at its end throws "damaged TOLP block seal".
size_t seal_offset(const ByteVector& name_lengths);

// The mark of the seal at `offset` (seal_offset) after testing its
// checksum against the block: SealMark::absent when offset is the size of
// the section, else a FormatError when it differs.
SealMark verified_seal(const CompressedReadBlock& block, size_t offset);

}  // namespace tolp_internal

#endif
