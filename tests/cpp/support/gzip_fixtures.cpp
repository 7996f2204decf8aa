/*
 * Assembles gzip members by joining a fixed header, raw deflate data and a trailer of CRC-32 and
 * text length. Callers choose the optional header fields, a BGZF layout or a stream without an
 * end. The flag byte at index 3 of the copied header is patched to match the fields that were
 * added, and the little-endian helpers write the numbers.
 */
#include "support/gzip_fixtures.h"

#include <stdexcept>

#include <zlib.h>

#include "support/compression.h"

namespace tolp_test {

namespace {

// Low byte first: 0x1234 becomes the bytes 34 12.
std::string le16(unsigned value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

uint32_t crc_of(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Raw deflate (negative window bits) finished with `flush`.
std::string deflate_with(const std::string& text, int level, int flush) {
  return zlib_deflate(text, level, -15, flush);
}

// The explicit length is needed because the zero bytes would otherwise end the string early.
const std::string kFixedHeader("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);

}  // namespace

std::string le32(uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }

std::string raw_deflate(const std::string& text, int level) {
  return deflate_with(text, level, Z_FINISH);
}

// The gzip format fixes the order of the optional fields as extra, name, comment, then header CRC,
// so the blocks below must not be reordered.
std::string gzip_member_with(const std::string& text, const GzipFields& fields) {
  std::string header = kFixedHeader;
  char flags = 0;
  if (fields.header_crc) flags |= 0x02;
  if (fields.has_extra) {
    flags |= 0x04;
    header += le16(static_cast<unsigned>(fields.extra.size())) + fields.extra;
  }
  if (fields.has_name) {
    flags |= 0x08;
    header += fields.name + '\0';
  }
  if (fields.has_comment) {
    flags |= 0x10;
    header += fields.comment + '\0';
  }
  // The flags must be in place before the header CRC is taken, since it covers them too; the
  // format stores its low 16 bits.
  header[3] = flags;
  if (fields.header_crc) header += le16(crc_of(header) & 0xFFFF);
  return header + raw_deflate(text) + le32(crc_of(text)) + le32(static_cast<uint32_t>(text.size()));
}

std::string gzip_cut_at_flush(const std::string& text) {
  return kFixedHeader + deflate_with(text, 6, Z_SYNC_FLUSH);
}

// With no extra_before, the parts around the deflate data take 26 bytes. So 100 bytes of data make
// a block of 126, with 6 as the extra field's length and 125 as BSIZE.
std::string bgzf_block(const std::string& text, const std::string& extra_before) {
  const std::string data = raw_deflate(text);
  const std::string extra = extra_before + "BC" + le16(2);
  // BSIZE: the whole block less one, counted with its own two bytes.
  const size_t total = kFixedHeader.size() + 2 + extra.size() + 2 + data.size() + 8;
  // BSIZE has 16 bits and holds the total less one, so 65536 is the largest size it can express.
  if (total > 65536) throw std::runtime_error("a BGZF block is at most 64 KiB");
  std::string header = kFixedHeader;
  header[3] = 0x04;
  return header + le16(static_cast<unsigned>(extra.size() + 2)) + extra +
         le16(static_cast<unsigned>(total - 1)) + data + le32(crc_of(text)) +
         le32(static_cast<uint32_t>(text.size()));
}

std::string bgzf_eof() {
  return std::string(
      "\x1f\x8b\x08\x04\x00\x00\x00\x00\x00\xff\x06\x00\x42\x43\x02\x00\x1b\x00\x03\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00",
      28);
}

// Ten bytes of text with block_text 4 give blocks of 4, 4 and 2 bytes, then the EOF block; empty
// text gives the EOF block alone. block_text must be above zero for the loop to advance.
std::string bgzf_file(const std::string& text, size_t block_text) {
  std::string file;
  for (size_t at = 0; at < text.size(); at += block_text)
    file += bgzf_block(text.substr(at, block_text));
  return file + bgzf_eof();
}

}  // namespace tolp_test
