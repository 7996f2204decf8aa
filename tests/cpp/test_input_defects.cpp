// Faulty and unusual FASTQ input, read by every reader (plain, gzip in one
// member and as BGZF, Zstandard) through both parsers (the reader's block
// parser and IReader's line-by-line one), serially and with slices built on
// several threads: a malformed or cut record fails naming the file and the
// line, empty lines end an input only at its end, CR LF line ends read as
// LF, and a compressed file under a plain name reads as what it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/plain_reader.h"
#include "container/block_format.h"
#include "io/file_descriptor.h"
#include "io/input_reader.h"
#include "support/compression.h"
#include "support/container_bytes.h"
#include "support/error_of.h"
#include "support/gzip_fixtures.h"
#include "support/read_outcome.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_test::Parser;
using tolp_test::read_outcome;
using tolp_test::ReadOutcome;
using tolp_test::TempDir;

struct Codec {
  const char* label;
  const char* suffix;
  std::string (*encode)(const std::string& text);
};

// BGZF members of 4000 text bytes cut records, and a parallel run decodes
// them in batches on several threads.
const Codec kCodecs[] = {
    {"plain", ".fastq", [](const std::string& text) { return text; }},
    {"gzip", ".fastq.gz", [](const std::string& text) { return tolp_test::gzip_member(text); }},
    {"bgzf", ".fastq.gz", [](const std::string& text) { return tolp_test::bgzf_file(text, 4000); }},
    {"zstd", ".fastq.zst", [](const std::string& text) { return tolp_test::zstd_frame(text); }},
};

struct Way {
  Parser parser;
  bool parallel;
  size_t block;
};

// Small blocks carry the line count across calls; one large block is
// parsed in slices, and its first slice is built on several threads when
// it holds enough records.
const Way kWays[] = {{Parser::block, false, 7},   {Parser::block, false, 65535},
                     {Parser::block, true, 65535}, {Parser::line, false, 7},
                     {Parser::line, true, 65535}};

std::string describe(const Codec& codec, const Way& way) {
  return std::string(codec.label) + (way.parser == Parser::block ? " block" : " line") +
         " parser, " + (way.parallel ? "parallel" : "serial") + ", blocks of " +
         std::to_string(way.block);
}

std::string at_line(const std::string& what, const std::string& path, size_t line) {
  return what + " (" + path + ", line " + std::to_string(line) + ")";
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(InputDefects, EveryReaderAndParserFailsAtTheSameLineOrReadsTheSame) {
  const char* const incomplete = "Incomplete FASTQ record at end of file";
  const char* const bad_name = "Invalid FASTQ read name: ";
  const char* const no_plus = "FASTQ separator line does not start with '+'";
  const char* const nul = "NUL byte in FASTQ record";
  const std::string differ = "FASTQ sequence and quality lengths differ: ";
  const std::string outside = "FASTQ quality character outside '!' to '~': byte ";
  struct Defect {
    const char* label;
    std::string tail;           // follows the good records
    std::vector<Read> reads;    // what the tail reads as
    std::string fault;          // empty: the tail is valid
    size_t line;                // line of the tail at fault
  } defects[] = {
      {"cut after the name", "@t\n", {}, incomplete, 1},
      {"cut inside the name", "@t", {}, incomplete, 1},
      {"cut after the sequence", "@t\nACGT\n", {}, incomplete, 2},
      {"cut after the separator", "@t\nACGT\n+\n", {}, incomplete, 3},
      {"cut inside the separator", "@t\nACGT\n+", {}, incomplete, 3},
      {"short last quality without newline", "@t\nACGT\n+\nII", {}, incomplete, 4},
      {"CR LF text cut inside the quality", "@t\r\nACGT\r\n+\r\nII", {}, incomplete, 4},
      {"full last quality without newline", "@t\nACGT\n+\nIIII", {{"t", "ACGT", "IIII"}}, "", 0},
      {"short quality with its newline", "@t\nACGT\n+\nII\n", {}, differ + "4 and 2", 4},
      {"long quality", "@t\nACGT\n+\nIIIIII\n", {}, differ + "4 and 6", 4},
      {"long last quality without newline", "@t\nACGT\n+\nIIIII", {}, differ + "4 and 5", 4},
      {"CR LF text with a short quality", "@t\r\nACGT\r\n+\r\nIII\r\n", {}, differ + "4 and 3", 4},
      {"empty sequence, one quality", "@t\n\n+\nI\n", {}, differ + "0 and 1", 4},
      {"empty read", "@t\n\n+\n\n", {{"t", "", ""}}, "", 0},
      {"lengths differ in the second record", "@t\nA\n+\nI\n@u\nAC\n+\nI\n",
       {{"t", "A", "I"}}, differ + "2 and 1", 8},
      {"'-' as separator", "@t\nACGT\n-\nIIII\n", {}, no_plus, 3},
      {"empty separator line", "@t\nACGT\n\nIIII\n", {}, no_plus, 3},
      {"'x+' as separator", "@t\nACGT\nx+\nIIII\n", {}, no_plus, 3},
      {"a bad separator before a cut quality", "@t\nACGT\n-\nII", {}, no_plus, 3},
      {"separator repeating the name", "@t\nACGT\n+t\nIIII\n", {{"t", "ACGT", "IIII"}}, "", 0},
      {"NUL in the name", std::string("@t\0x\nACGT\n+\nIIII\n", 18), {}, nul, 1},
      {"NUL in the sequence", std::string("@t\nAC\0T\n+\nIIII\n", 16), {}, nul, 2},
      {"NUL in the separator", std::string("@t\nACGT\n+\0\nIIII\n", 17), {}, nul, 3},
      {"NUL in the quality", std::string("@t\nACGT\n+\nII\0I\n", 16), {}, nul, 4},
      {"NUL in a last quality without newline", std::string("@t\nACGT\n+\nII\0I", 15), {},
       nul, 4},
      {"a space in the quality", "@t\nACGT\n+\nII I\n", {}, outside + "32", 4},
      {"a tab in the quality", "@t\nACGT\n+\nI\tII\n", {}, outside + "9", 4},
      {"an escape in a last quality without newline", "@t\nACGT\n+\nII\x1bI", {},
       outside + "27", 4},
      {"DEL in the quality of the second record", "@t\nA\n+\nI\n@u\nAC\n+\n~\x7f\n",
       {{"t", "A", "I"}}, outside + "127", 8},
      {"a byte above 127 in the quality", "@t\nAC\n+\nI\xc3\n", {}, outside + "195", 4},
      {"CR LF in some lines", "@t\r\nACGT\n+\r\nIIII\n@u\nA\r\n+\nI\r\n",
       {{"t", "ACGT", "IIII"}, {"u", "A", "I"}}, "", 0},
      {"CR LF without a final newline", "@t\r\nACGT\r\n+\r\nIIII", {{"t", "ACGT", "IIII"}}, "", 0},
      {"a lone CR stays", "@t\rx\nAC\rGT\n+\nIIIII\n", {{"t\rx", "AC\rGT", "IIIII"}}, "", 0},
      {"only the CR before LF goes", "@t\r\r\nA\n+\nI\n", {{"t\r", "A", "I"}}, "", 0},
      {"bad name in the third record", "@t\nA\n+\nI\n@u\nA\n+\nI\noops\nA\n+\nI\n",
       {{"t", "A", "I"}, {"u", "A", "I"}}, "Invalid FASTQ read name: oops", 9},
      {"a NUL in a bad name line", std::string("oo\0ps\nA\n+\nI\n", 12), {},
       "Invalid FASTQ read name: oo", 1},
      {"blank line between records", "@t\nA\n+\nI\n\n@u\nA\n+\nI\n", {{"t", "A", "I"}},
       bad_name, 5},
      {"two blank lines between records", "@t\nA\n+\nI\n\n\n@u\nA\n+\nI\n",
       {{"t", "A", "I"}}, bad_name, 5},
      {"blank line before a bad line", "@t\nA\n+\nI\n\nx\n", {{"t", "A", "I"}}, bad_name, 5},
      {"blank line after the last record", "@t\nA\n+\nI\n\n", {{"t", "A", "I"}}, "", 0},
      {"two blank lines after the last record", "@t\nA\n+\nI\n\n\n", {{"t", "A", "I"}}, "", 0},
      {"CR LF blank lines after the last record", "@t\r\nA\r\n+\r\nI\r\n\r\n\r\n",
       {{"t", "A", "I"}}, "", 0},
      {"a lone CR after a blank line", "@t\nA\n+\nI\n\n\r", {{"t", "A", "I"}},
       bad_name, 5},
      {"a line of spaces after the last record", "@t\nA\n+\nI\n  \n", {{"t", "A", "I"}},
       std::string(bad_name) + "  ", 5},
      {"blank lines only", "\n\n", {}, "", 0},
  };
  TempDir dir;
  // No records before the tail, and enough that the tail's slice is built
  // on several threads.
  // Past the plain reader's first buffer, too, so that records cut by a
  // refill come before the tail.
  for (size_t good : {size_t(0), size_t(10000), size_t(25000)}) {
    const std::vector<Read> before = tolp_test::make_reads(good, 30);
    const std::string prefix = tolp_test::fastq_text(before);
    for (const Defect& d : defects) {
      std::vector<Read> expected_reads = before;
      expected_reads.insert(expected_reads.end(), d.reads.begin(), d.reads.end());
      for (const Codec& codec : kCodecs) {
        const std::string path = dir.path(std::string("in") + codec.suffix);
        tolp_test::write_file(path, codec.encode(prefix + d.tail));
        const ReadOutcome expected{
            expected_reads, d.fault.empty() ? "" : at_line(d.fault, path, 4 * good + d.line)};
        for (const Way& way : kWays) {
          EXPECT_EQ(read_outcome(path, way.parallel, way.block, way.parser), expected)
              << d.label << " after " << good << " records, " << describe(codec, way);
        }
      }
    }
  }
}

// The block parser looks for NUL bytes once per window and scans only the
// records that may hold one: a NUL on either side of a window's end, or at
// its last byte, is found in its record, naming its line.
TEST(InputDefects, ANulByteIsFoundWhereverTheWindowsEnd) {
  TempDir dir;
  const std::vector<Read> reads = tolp_test::make_reads(30000, 37);
  const std::string text = tolp_test::fastq_text(reads);
  const size_t buffer = tolp_internal::PlainReader::kBufferSize;
  ASSERT_GT(text.size(), 2 * buffer + 1);
  for (size_t at : {buffer - 2, buffer - 1, buffer, buffer + 1, 2 * buffer - 1, 2 * buffer}) {
    std::string damaged = text;
    if (damaged[at] == '\n') ++at;
    damaged[at] = '\0';
    const size_t line = 1 + std::count(text.begin(), text.begin() + at, '\n');
    const std::vector<Read> before(reads.begin(), reads.begin() + (line - 1) / 4);
    for (const Codec& codec : kCodecs) {
      const std::string path = dir.path(std::string("nul") + codec.suffix);
      tolp_test::write_file(path, codec.encode(damaged));
      const ReadOutcome expected{before, at_line("NUL byte in FASTQ record", path, line)};
      for (const Way& way : kWays)
        EXPECT_EQ(read_outcome(path, way.parallel, way.block, way.parser), expected)
            << "NUL at byte " << at << ", " << describe(codec, way);
    }
  }
}

TEST(InputDefects, CrLfTextReadsAsTheLfText) {
  TempDir dir;
  std::vector<Read> reads = tolp_test::make_reads(30000, 37);
  // One CR ends the plain reader's first buffer, so its LF comes with the
  // next refill, and the records after it are parsed in the window again.
  const size_t buffer = tolp_internal::PlainReader::kBufferSize;
  std::string text;
  for (size_t pad = 0;; ++pad) {
    reads[0].name = "r" + std::string(pad, 'x');
    text = crlf(tolp_test::fastq_text(reads));
    if (text[buffer - 1] == '\r') break;
  }
  ASSERT_GT(text.size(), 2 * buffer);
  for (const Codec& codec : kCodecs) {
    const std::string path = dir.path(std::string("crlf") + codec.suffix);
    tolp_test::write_file(path, codec.encode(text));
    for (const Way& way : kWays)
      EXPECT_EQ(read_outcome(path, way.parallel, way.block, way.parser), ReadOutcome{reads})
          << describe(codec, way);
  }
}

TEST(InputDefects, ContentUnderAPlainNameReadsAsWhatItIs) {
  TempDir dir;
  const std::vector<Read> reads = tolp_test::make_reads(50);
  const std::string text = tolp_test::fastq_text(reads);
  struct Content {
    const char* label;
    std::string bytes;
  } contents[] = {
      {"gzip", tolp_test::gzip_member(text)},
      {"zstd", tolp_test::zstd_frame(text)},
      {"tolp", tolp_test::container_bytes({tolp_internal::compress_reads(reads, 3)})},
  };
  for (const Content& c : contents) {
    for (const char* name : {"reads.fastq", "reads.FQ", "reads"}) {
      const std::string path = dir.path(name);
      tolp_test::write_file(path, c.bytes);
      for (bool parallel : {false, true})
        EXPECT_EQ(read_outcome(path, parallel, 1000), ReadOutcome{reads}) << c.label << " " << name;
    }
  }
  // Files shorter than any signature, or starting with part of one, stay plain.
  const std::string path = dir.path("tiny.fastq");
  const struct {
    std::string bytes;
    std::string error;
  } tiny[] = {{"", ""},
              {"@", at_line("Incomplete FASTQ record at end of file", path, 1)},
              {"\x1f", at_line("Invalid FASTQ read name: \x1f", path, 1)},
              {"\x28\xb5\x2f", at_line("Invalid FASTQ read name: \x28\xb5\x2f", path, 1)}};
  for (const auto& t : tiny) {
    tolp_test::write_file(path, t.bytes);
    EXPECT_EQ(read_outcome(path, false, 1000), (ReadOutcome{{}, t.error}));
  }
  // A compressed ending with plain content is still refused.
  const std::string gz = dir.path("plain.fastq.gz");
  tolp_test::write_file(gz, text);
  EXPECT_EQ(tolp_test::error_of([&] { tolp_internal::InputReader reader(gz); }),
            "File does not appear to be valid gzip: " + gz);
}

// A pipe cannot be rewound: bytes taken to look at its start would be lost
// to the reader, so it is read as plain text without a look.
TEST(InputDefects, APipeIsNeverPeekedAt) {
  TempDir dir;
  const std::string path = dir.path("pipe.fastq");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Held open for reading and writing, the pipe never blocks an open, and
  // the whole text waits in its buffer before the reader comes.
  tolp_internal::FileDescriptor both(::open(path.c_str(), O_RDWR));
  ASSERT_TRUE(both.is_open());
  const std::vector<Read> reads = tolp_test::make_reads(20);
  const std::string text = tolp_test::fastq_text(reads);
  ASSERT_TRUE(tolp_internal::write_all(both.get(), text.data(), text.size()));
  // Exactly as many reads as were written: the writer stays open, so no
  // end of input ever comes.
  tolp_internal::InputReader reader(path);
  std::vector<Read> block;
  reader->read_block(block, reads.size());
  EXPECT_EQ(block, reads);
}

}  // namespace
