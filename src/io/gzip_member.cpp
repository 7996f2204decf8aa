/*
 * Parses the header at the start of a gzip member from a buffer that may end anywhere. It walks
 * the optional fields in their stored order with `at` as the offset of the next unread byte, and
 * reports the header's size plus the whole member's size when a BGZF subfield gives it. Nothing is
 * remembered between calls, so after a request for more data the header must be passed again from
 * its first byte.
 */
#include "io/gzip_member.h"

#include <cstring>
#include <initializer_list>

#include <isa-l/crc.h>

namespace tolp_internal {

namespace {

constexpr unsigned char kFlagHeaderCrc = 0x02;
constexpr unsigned char kFlagExtra = 0x04;
constexpr unsigned char kFlagName = 0x08;
constexpr unsigned char kFlagComment = 0x10;
constexpr unsigned char kFlagsReserved = 0xE0;
constexpr size_t kFixedSize = 10;

// Low byte first: 0x34 0x12 gives 0x1234.
unsigned load_le16(const unsigned char* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

GzipHeader need_more() { return GzipHeader{}; }

GzipHeader invalid(const char* reason) {
  GzipHeader header;
  header.status = GzipHeader::kInvalid;
  header.reason = reason;
  return header;
}

// The BSIZE of a "BC" subfield, as a whole member size; 0 without one. A
// field whose subfields overrun it is left to be skipped as opaque bytes,
// as gzip itself does.
size_t bgzf_member_size(const unsigned char* extra, size_t length) {
  // Each subfield is two identifier bytes, a 16-bit length and that many bytes of data. BSIZE
  // stores the member size minus one, so 0xFFFF means 65536.
  size_t at = 0;
  while (at + 4 <= length) {
    const size_t field = load_le16(extra + at + 2);
    if (at + 4 + field > length) return 0;
    if (extra[at] == 'B' && extra[at + 1] == 'C' && field == 2)
      return load_le16(extra + at + 4) + size_t{1};
    at += 4 + field;
  }
  return 0;
}

}  // namespace

GzipHeader parse_gzip_header(const unsigned char* data, size_t size) {
  // Each byte is judged as soon as it is present, so wrong input is refused without waiting for
  // the ten fixed bytes.
  if (size >= 1 && data[0] != 0x1F) return GzipHeader{GzipHeader::kNotGzip};
  if (size >= 2 && data[1] != 0x8B) return GzipHeader{GzipHeader::kNotGzip};
  if (size >= 3 && data[2] != 8) return invalid("unknown compression method");
  if (size >= 4 && (data[3] & kFlagsReserved) != 0) return invalid("invalid header");
  if (size < kFixedSize) return need_more();

  const unsigned char flags = data[3];
  GzipHeader header;
  size_t at = kFixedSize;
  if (flags & kFlagExtra) {
    if (size < at + 2) return need_more();
    const size_t length = load_le16(data + at);
    at += 2;
    // need_more returns a fresh header, so nothing parsed so far leaks into an incomplete result.
    if (size < at + length) return need_more();
    header.bgzf_member_size = bgzf_member_size(data + at, length);
    at += length;
  }
  // The name precedes the comment in the format, so this order matters.
  for (const unsigned char flag : {kFlagName, kFlagComment}) {
    if (!(flags & flag)) continue;
    const void* end = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
    if (end == nullptr) return need_more();
    // Steps past the NUL: a one-letter name at offset 10 has its NUL at 11 and leaves `at` at 12.
    at = static_cast<size_t>(static_cast<const unsigned char*>(end) - data) + 1;
  }
  if (flags & kFlagHeaderCrc) {
    if (size < at + 2) return need_more();
    // The CRC-16 is the low half of the CRC-32 of the header before it.
    const unsigned expected = crc32_gzip_refl(0, data, at) & 0xFFFF;
    if (load_le16(data + at) != expected) return invalid("header checksum mismatch");
    at += 2;
  }
  header.status = GzipHeader::kComplete;
  header.size = at;
  return header;
}

}  // namespace tolp_internal
