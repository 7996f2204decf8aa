// gzip members assembled byte by byte, for cases no ordinary encoder
// writes: every optional header field, BGZF blocks, cuts at a flush point.
// The deflate data comes from zlib's raw deflate, the CRC-32 from zlib.
#ifndef TOLP_TESTS_GZIP_FIXTURES_H
#define TOLP_TESTS_GZIP_FIXTURES_H

#include <cstdint>
#include <string>

namespace tolp_test {

// The optional header fields of one member; each is written only when set.
struct GzipFields {
  bool has_extra = false;
  std::string extra;  // the whole FEXTRA payload (subfields)
  bool has_name = false;
  std::string name;  // without its terminating zero
  bool has_comment = false;
  std::string comment;
  bool header_crc = false;  // FHCRC, computed over the header
};

std::string raw_deflate(const std::string& text, int level = 6);
// Header (with `fields`), raw deflate of `text`, CRC-32 and length.
std::string gzip_member_with(const std::string& text, const GzipFields& fields);
// A header, then deflate data of `text` that ends at a sync flush point
// with no final block, as a writer killed mid-stream leaves it.
std::string gzip_cut_at_flush(const std::string& text);

// One BGZF block of `text`; `extra_before` is written as further FEXTRA
// subfields ahead of "BC". Real BGZF blocks hold at most 64 KiB of text;
// only the block itself must fit in 64 KiB here.
std::string bgzf_block(const std::string& text, const std::string& extra_before = "");
// The empty block that ends every BGZF file.
std::string bgzf_eof();
// `text` in BGZF blocks of `block_text` bytes each, then the EOF block.
std::string bgzf_file(const std::string& text, size_t block_text);

// A 32-bit value, little-endian, as gzip stores its numbers.
std::string le32(uint32_t value);

}  // namespace tolp_test

#endif
