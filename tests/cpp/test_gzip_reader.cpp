// GzipReader on input that ordinary encoders rarely write: optional header
// fields, damaged headers and trailers, bytes after the last member, and
// members that cross the reader's input chunks at every kind of place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/compression.h"
#include "support/gzip_decode.h"
#include "support/gzip_fixtures.h"
#include "support/temp_dir.h"

namespace {

using tolp_test::GzipFields;
using tolp_test::GzipOutcome;
using tolp_test::TempDir;
using tolp_test::write_file;

const std::string kText = "@r1\nACGT\n+\nIIII\n@r2\nGGCA\n+\n#III\n";

GzipOutcome decode_bytes(const TempDir& dir, const std::string& bytes) {
  const std::string path = dir.path("in.gz");
  write_file(path, bytes);
  return tolp_test::gzip_decode(path);
}

GzipOutcome failure(const TempDir& dir, const std::string& reason, const std::string& text = "") {
  return {text, "gzip read failed: " + dir.path("in.gz") + ": " + reason};
}

TEST(GzipReader, OptionalHeaderFieldsAreSkipped) {
  GzipFields extra;
  extra.has_extra = true;
  extra.extra = std::string("AB\x03\x00xyzCD\x00\x00", 11);
  GzipFields empty_extra;
  empty_extra.has_extra = true;
  GzipFields name;
  name.has_name = true;
  name.name = "reads.fastq";
  GzipFields comment;
  comment.has_comment = true;
  comment.comment = "made by hand";
  GzipFields crc;
  crc.header_crc = true;
  GzipFields all = extra;
  all.has_name = all.has_comment = all.header_crc = true;
  all.name = "r.fq";
  all.comment = std::string(3000, 'c');  // longer than any fixed header buffer
  // Subfields that overrun the field are opaque bytes to gzip, not an error.
  GzipFields odd_extra;
  odd_extra.has_extra = true;
  odd_extra.extra = std::string("BC\x09\x00\x01", 5);
  const struct {
    const char* label;
    GzipFields fields;
  } cases[] = {{"FEXTRA", extra}, {"empty FEXTRA", empty_extra}, {"FNAME", name},
               {"FCOMMENT", comment}, {"FHCRC", crc}, {"all flags", all},
               {"overrunning subfield", odd_extra}};
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string member = tolp_test::gzip_member_with(kText, c.fields);
    EXPECT_EQ(decode_bytes(dir, member), (GzipOutcome{kText, ""}));
    // The fields of a later member count as much as the first one's.
    EXPECT_EQ(decode_bytes(dir, tolp_test::gzip_member("@a\nA\n+\nI\n") + member),
              (GzipOutcome{"@a\nA\n+\nI\n" + kText, ""}));
  }
}

TEST(GzipReader, DamagedHeadersFail) {
  GzipFields named;
  named.has_name = true;
  named.name = "reads.fastq";
  GzipFields checked = named;
  checked.header_crc = true;
  std::string bad_crc = tolp_test::gzip_member_with(kText, checked);
  bad_crc[10 + 12] ^= 0x01;  // the CRC-16 follows the name and its zero
  std::string method = tolp_test::gzip_member(kText);
  method[2] = 7;
  std::string reserved = tolp_test::gzip_member(kText);
  reserved[3] = static_cast<char>(0x20);
  const std::string with_name = tolp_test::gzip_member_with(kText, named);
  const struct {
    const char* label;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"header CRC", bad_crc, "header checksum mismatch"},
      {"method", method, "unknown compression method"},
      {"reserved flag", reserved, "invalid header"},
      {"cut in the fixed part", with_name.substr(0, 7), "unexpected end of file"},
      {"cut in the name", with_name.substr(0, 15), "unexpected end of file"},
      {"cut before the data", with_name.substr(0, 22), "unexpected end of file"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decode_bytes(dir, c.bytes), failure(dir, c.reason));
  }
}

TEST(GzipReader, InvalidDeflateDataFails) {
  TempDir dir;
  // Block type 3 is reserved: no deflate decoder may accept it.
  std::string bad = tolp_test::gzip_member(kText);
  bad[10] = 0x07;
  EXPECT_EQ(decode_bytes(dir, bad), failure(dir, "invalid compressed data"));
}

TEST(GzipReader, AMemberWithoutItsWholeTrailerIsTruncated) {
  TempDir dir;
  const std::string member = tolp_test::gzip_member(kText);
  const size_t data_end = member.size() - 8;
  for (size_t cut = data_end; cut < member.size(); ++cut) {
    SCOPED_TRACE("trailer bytes kept: " + std::to_string(cut - data_end));
    EXPECT_EQ(decode_bytes(dir, member.substr(0, cut)).error, failure(dir, "unexpected end of file").error);
    // Another member after the cut one reads as trailer bytes, so the check
    // fails as well, just not as a cut.
    EXPECT_NE(decode_bytes(dir, member.substr(0, cut) + member).error, "");
  }
  // Deflate data ending at a sync flush point decode completely, but no
  // final block and no trailer follow.
  const GzipOutcome flushed = decode_bytes(dir, tolp_test::gzip_cut_at_flush(kText));
  EXPECT_EQ(flushed.error, failure(dir, "unexpected end of file").error);
}

TEST(GzipReader, CorruptTrailerFailsWithItsReason) {
  TempDir dir;
  const std::string good = tolp_test::gzip_member(kText);
  for (size_t byte = 0; byte < 8; ++byte) {
    SCOPED_TRACE("trailer byte " + std::to_string(byte));
    std::string bad = good;
    bad[good.size() - 8 + byte] ^= 0x10;
    const char* reason = byte < 4 ? "CRC-32 mismatch" : "length mismatch";
    EXPECT_EQ(decode_bytes(dir, bad).error, failure(dir, reason).error);
  }
}

TEST(GzipReader, OnlyZeroBytesMayFollowTheLastMember) {
  const std::string member = tolp_test::gzip_member(kText);
  const std::string zeros(3 << 20, '\0');  // past several input chunks
  const std::string trailing = "trailing bytes after the last member";
  const struct {
    const char* label;
    std::string after;
    const char* reason;  // nullptr: the text reads whole
  } cases[] = {
      {"one zero", std::string(1, '\0'), nullptr},
      {"megabytes of zeros", zeros, nullptr},
      {"text", "garbage\n", trailing.c_str()},
      {"zeros, then text", zeros + "x", trailing.c_str()},
      // Padding ends the members: gzip itself reads no member after it.
      {"zeros, then a member", std::string(4, '\0') + member, trailing.c_str()},
      {"half a signature", "\x1f", "unexpected end of file"},
      {"a signature alone", "\x1f\x8b", "unexpected end of file"},
      {"a wrong second byte", "\x1f\x8c", trailing.c_str()},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const GzipOutcome outcome = decode_bytes(dir, member + c.after);
    if (c.reason == nullptr)
      EXPECT_EQ(outcome, (GzipOutcome{kText, ""}));
    else
      EXPECT_EQ(outcome.error, failure(dir, c.reason).error);
  }
}

// Members of many sizes, stored and compressed, put headers, trailers and
// deflate data across the boundaries of the reader's input chunks.
TEST(GzipReader, ManyMembersOfMixedSizesReadAsTheirConcatenation) {
  std::string text, file;
  uint32_t state = 12345;
  for (int m = 0; m < 120; ++m) {
    std::string part;
    const size_t size = (m * 7919) % 90000;
    for (size_t i = 0; i < size; ++i) {
      state = state * 1103515245 + 12345;
      part.push_back(static_cast<char>(m % 3 == 0 ? (state >> 16) : "ACGT\n"[(state >> 16) % 5]));
    }
    GzipFields fields;
    fields.has_name = m % 2 == 0;
    fields.name = std::string(m * 13 % 700, 'n');
    file += m % 4 == 1 ? tolp_test::gzip_member(part, 0) : tolp_test::gzip_member_with(part, fields);
    text += part;
  }
  TempDir dir;
  const GzipOutcome outcome = decode_bytes(dir, file);
  EXPECT_EQ(outcome.error, "");
  EXPECT_TRUE(outcome.text == text) << "the decoded text differs";
}

}  // namespace
