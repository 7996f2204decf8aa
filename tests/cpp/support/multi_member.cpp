/*
 * Walks concatenated members or frames from front to back, moving an offset by the size of each.
 * gunzip_all learns that size by decoding, unzstd_all asks libzstd for it before decoding, and
 * bgzf_members reads it from the header without decompressing. Each walk throws when it cannot
 * establish a size, and empty input gives an empty result.
 */
#include "support/multi_member.h"

#include <stdexcept>

#include <zstd.h>

#include "support/compression.h"

namespace tolp_test {

namespace {

// The casts keep bytes of 0x80 and above from being sign-extended, which would spoil the combined
// value.
unsigned le16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

unsigned long le32(const std::string& b, size_t at) {
  return le16(b, at) | (static_cast<unsigned long>(le16(b, at + 2)) << 16);
}

}  // namespace

std::string gunzip_all(const std::string& bytes) {
  std::string text;
  for (size_t at = 0; at < bytes.size();) {
    size_t used = 0;
    text += gunzip_member(bytes.substr(at), nullptr, &used);
    // Zero means the member never reached its end. The offset would then stand still and the loop
    // would not finish.
    if (used == 0) throw std::runtime_error("gzip member incomplete or damaged");
    at += used;
  }
  return text;
}

std::string unzstd_all(const std::string& bytes, bool* checksummed) {
  std::string text;
  // Starts true and is only ever lowered, so input without frames reports true.
  bool all_checksummed = true;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t frame = ZSTD_findFrameCompressedSize(bytes.data() + at, bytes.size() - at);
    if (ZSTD_isError(frame)) throw std::runtime_error("not a complete zstd frame");
    // Bit 2 of the frame header descriptor, after the 4-byte magic number,
    // flags the content checksum.
    all_checksummed = all_checksummed && (bytes[at + 4] & 4) != 0;
    ZSTD_DCtx* context = ZSTD_createDCtx();
    ZSTD_inBuffer in = {bytes.data() + at, frame, 0};
    char chunk[16384];
    size_t rc = 1;
    while (rc != 0) {
      ZSTD_outBuffer out = {chunk, sizeof chunk, 0};
      rc = ZSTD_decompressStream(context, &out, &in);
      if (ZSTD_isError(rc)) {
        ZSTD_freeDCtx(context);
        throw std::runtime_error(ZSTD_getErrorName(rc));
      }
      text.append(chunk, out.pos);
      // All input is used and the chunk still had room, so no more output can come. Leaving here
      // avoids an endless loop, and the check after it reports the incomplete frame.
      if (rc != 0 && in.pos == in.size && out.pos < out.size) break;
    }
    ZSTD_freeDCtx(context);
    if (rc != 0) throw std::runtime_error("zstd frame incomplete");
    at += frame;
  }
  if (checksummed != nullptr) *checksummed = all_checksummed;
  return text;
}

std::vector<BgzfMember> bgzf_members(const std::string& bytes) {
  std::vector<BgzfMember> members;
  size_t at = 0;
  while (at < bytes.size()) {
    // 18 bytes are the 12 up to and including the extra field's length plus the 6 of a BC
    // subfield.
    if (bytes.size() - at < 18 || static_cast<unsigned char>(bytes[at]) != 0x1f ||
        static_cast<unsigned char>(bytes[at + 1]) != 0x8b || (bytes[at + 3] & 4) == 0)
      throw std::runtime_error("not a gzip member with an extra field");
    const size_t xlen = le16(bytes, at + 10);
    BgzfMember member;
    member.offset = at;
    // A subfield is two id bytes, a two-byte length and its payload, so others ahead of BC are
    // stepped over by 4 + slen.
    for (size_t x = at + 12; x + 4 <= at + 12 + xlen;) {
      const size_t slen = le16(bytes, x + 2);
      // The field stores the member's size less one: 27 stands for 28 bytes.
      if (bytes[x] == 'B' && bytes[x + 1] == 'C' && slen == 2) member.size = le16(bytes, x + 4) + 1;
      x += 4 + slen;
    }
    // The size stays at its default of 0 when no BC subfield was found.
    if (member.size == 0 || at + member.size > bytes.size())
      throw std::runtime_error("member without a usable BC field");
    member.text_size = le32(bytes, at + member.size - 4);
    members.push_back(member);
    at += member.size;
  }
  return members;
}

}  // namespace tolp_test
