/*
 * Writes, finds and checks the 20-byte trailer that ties a block's header and name prefix to its
 * first section. seal_block stamps it, seal_offset locates it by walking the section frame by
 * frame, and verified_seal compares the stored checksum with a fresh one. Writing and checking
 * share seal_checksum, so both hash the same bytes in the same order. verified_seal reads the seal
 * without testing its shape, so its offset must come from seal_offset on the same section.
 */
#include "container/block_seal.h"

#include <libdeflate.h>
#include <zstd.h>

#include <cstdint>
#include <cstring>

#include "core/errors.h"

namespace tolp_internal {

namespace {

constexpr uint32_t kSealFrameMagic = 0x184D2A5A;
constexpr uint32_t kSkippableMask = 0xFFFFFFF0;  // the 16 skippable magics differ in 4 bits
constexpr uint32_t kSkippableStart = 0x184D2A50;
constexpr uint32_t kSealPayloadSize = kBlockSealSize - 8;
constexpr char kSealTag[4] = {'S', 'E', 'A', 'L'};
constexpr uint8_t kSealVersion = 1;
constexpr uint8_t kLastBlockFlag = 1;
// Offsets inside the seal.
constexpr size_t kTagAt = 8, kVersionAt = 12, kFlagsAt = 13, kReservedAt = 14, kChecksumAt = 16;

uint32_t load_le32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

void store_le32(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

[[noreturn]] void damaged_seal() { throw FormatError("damaged TOLP block seal"); }

// The checksum is over the seal's own fields (tag to reserved bytes), the
// block header as generate_block_header stores it (which counts the seal in
// the size of the first section) and the prefix.
uint32_t seal_checksum(const CompressedReadBlock& block, const uint8_t* seal) {
  // The header records the present size of name_lengths, so the seal's 20 bytes must already be in
  // the section here, or the checksum would cover a size other than the stored one.
  const ByteVector header = generate_block_header(block);
  uint32_t crc = libdeflate_crc32(0, seal + kTagAt, kChecksumAt - kTagAt);
  crc = libdeflate_crc32(crc, header.data(), header.size());
  return libdeflate_crc32(crc, block.name_prefix.data(), block.name_prefix.size());
}

bool well_formed_seal(const uint8_t* seal) {
  return load_le32(seal) == kSealFrameMagic && load_le32(seal + 4) == kSealPayloadSize &&
         std::memcmp(seal + kTagAt, kSealTag, sizeof kSealTag) == 0 &&
         seal[kVersionAt] == kSealVersion && (seal[kFlagsAt] & ~kLastBlockFlag) == 0 &&
         seal[kReservedAt] == 0 && seal[kReservedAt + 1] == 0;
}

}  // namespace

void seal_block(CompressedReadBlock& block, bool last) {
  ByteVector& section = block.name_lengths;
  // A 50-byte section without a seal grows to 70; a second call finds the seal at 50 and
  // overwrites it, so sealing again never adds another.
  if (seal_offset(section) == section.size()) section.resize(section.size() + kBlockSealSize);
  // Taken after the resize, which may move the section's bytes.
  uint8_t* seal = section.data() + section.size() - kBlockSealSize;
  store_le32(seal, kSealFrameMagic);
  store_le32(seal + 4, kSealPayloadSize);
  std::memcpy(seal + kTagAt, kSealTag, sizeof kSealTag);
  seal[kVersionAt] = kSealVersion;
  seal[kFlagsAt] = last ? kLastBlockFlag : 0;
  seal[kReservedAt] = seal[kReservedAt + 1] = 0;
  // Comes last because the checksum covers the tag, version, flags and reserved bytes set above.
  store_le32(seal + kChecksumAt, seal_checksum(block, seal));
}

size_t seal_offset(const ByteVector& name_lengths) {
  const uint8_t* data = name_lengths.data();
  const size_t size = name_lengths.size();
  size_t at = 0;
  while (at < size) {
    // Finds the frame's length from its headers without decompressing it; a frame cut short gives
    // an error.
    const size_t frame = ZSTD_findFrameCompressedSize(data + at, size - at);
    if (ZSTD_isError(frame)) throw FormatError(kSectionDecodeFailed);
    if ((load_le32(data + at) & kSkippableMask) == kSkippableStart) {
      // The length is tested first, so well_formed_seal has 20 bytes to read.
      if (frame != kBlockSealSize || at + frame != size || !well_formed_seal(data + at))
        damaged_seal();
      return at;
    }
    at += frame;
  }
  return size;
}

SealMark verified_seal(const CompressedReadBlock& block, size_t offset) {
  if (offset == block.name_lengths.size()) return SealMark::absent;
  const uint8_t* seal = block.name_lengths.data() + offset;
  if (load_le32(seal + kChecksumAt) != seal_checksum(block, seal))
    throw FormatError("TOLP block checksum mismatch");
  return (seal[kFlagsAt] & kLastBlockFlag) ? SealMark::last_block : SealMark::more_follow;
}

}  // namespace tolp_internal
