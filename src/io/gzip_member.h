// The framing of a gzip member (RFC 1952) around its deflate data: the
// header with its optional fields, which the gzip readers parse themselves
// so they can see a BGZF block size, and the 8-byte trailer.
#ifndef TOLP_IO_GZIP_MEMBER_H
#define TOLP_IO_GZIP_MEMBER_H

#include <cstddef>
#include <cstdint>

namespace tolp_internal {

constexpr size_t kGzipTrailerSize = 8;  // CRC-32, then the length mod 2^32
// BGZF members never hold more text than this.
constexpr size_t kBgzfMaxText = 65536;

struct GzipHeader {
  enum Status {
    kComplete,
    kNeedMore,  // the bytes end inside the header
    kNotGzip,   // no gzip signature
    kInvalid,   // a signature, but a header no decoder may accept
  };
  Status status = kNeedMore;
  const char* reason = "";  // for kInvalid
  size_t size = 0;          // bytes of the whole header, when complete
  // Whole member size (BSIZE + 1) from a BGZF "BC" extra subfield; 0 when
  // the member has none.
  size_t bgzf_member_size = 0;
};

// Parses the header that starts at `data`. A prefix that already breaks
// the format is kInvalid or kNotGzip however many bytes would follow, so
// the verdict never depends on how the input was split into chunks.
GzipHeader parse_gzip_header(const unsigned char* data, size_t size);

inline uint32_t load_le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace tolp_internal

#endif
