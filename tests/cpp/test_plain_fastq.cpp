/*
 * Tests FASTQ parsing, raw byte reading and plain writing through real files in temporary folders.
 * Parser tests write a text, read it back through `InputReader` and compare the records or the
 * exact error message. Writer tests go the other way and compare the bytes on disk once the writer
 * has been closed, committed and destroyed. The helpers `read_all` and `parse_error` serve the
 * parser tests, and each test makes its own folders, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include "io/input_reader.h"
#include "io/fastq_writer.h"
#include "io/plain_writer.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::InputReader;
using tolp_internal::FastqWriter;
using tolp_test::TempDir;

// Makes a single `read_block` call, so at most `n` records come back; an input of more than 1000
// needs a larger `n`.
std::vector<Read> read_all(const std::string& path, size_t n = 1000) {
  InputReader reader(path);
  std::vector<Read> reads;
  reader->read_block(reads, n);
  return reads;
}

// The failure of parsing `text` from a file, with the file's path shown
// as PATH.
std::string parse_error(const std::string& text) {
  TempDir dir;
  const std::string path = dir.path("in.fastq");
  tolp_test::write_file(path, text);
  try {
    read_all(path);
  } catch (const std::runtime_error& e) {
    std::string message = e.what();
    // The temporary path is not known in advance, so it is swapped for a fixed word to let tests
    // compare whole messages.
    const size_t at = message.find(path);
    if (at != std::string::npos) message.replace(at, path.size(), "PATH");
    return message;
  }
  // Reached when parsing succeeds; the empty text then fails the comparison with an expected
  // message.
  return "";
}

TEST(FastqParser, ReadsRecordsAsTheyStand) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<Read> expected;
  } cases[] = {
      {"empty file", "", {}},
      {"one record", "@r1\nACGT\n+\nIIII\n", {{"r1", "ACGT", "IIII"}}},
      {"name keeps spaces", "@r1 extra words\nA\n+\nI\n", {{"r1 extra words", "A", "I"}}},
      {"bare @ gives empty name", "@\nA\n+\nI\n", {{"", "A", "I"}}},
      {"last line without newline", "@r1\nAC\n+\nII", {{"r1", "AC", "II"}}},
      {"CR LF line ends", "@r1\r\nAC\r\n+\r\nII\r\n", {{"r1", "AC", "II"}}},
      {"separator content ignored", "@r1\nA\n+r1\nI\n", {{"r1", "A", "I"}}},
      {"empty lines at the end", "@r1\nA\n+\nI\n\n\n", {{"r1", "A", "I"}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    tolp_test::write_file(dir.path("in.fastq"), c.text);
    EXPECT_EQ(read_all(dir.path("in.fastq")), c.expected) << c.label;
  }
}

TEST(FastqParser, RejectsBadNameLinesWithTheLineAndWhereItIs) {
  EXPECT_EQ(parse_error("r1\nA\n+\nI\n"), "Invalid FASTQ read name: r1 (PATH, line 1)");
  EXPECT_EQ(parse_error("\n@r1\nA\n+\nI\n"), "Invalid FASTQ read name:  (PATH, line 1)");
  EXPECT_EQ(parse_error("@r1\nA\n+\nI\n\n@r2\nA\n+\nI\n"),
            "Invalid FASTQ read name:  (PATH, line 5)");
}

// The line number is that of the line where the fault shows: 4 for a quality of the wrong length,
// 3 for the separator.
TEST(FastqParser, RejectsRecordsWhoseLinesDisagree) {
  EXPECT_EQ(parse_error("@r1\nACGT\n+\nI\n"),
            "FASTQ sequence and quality lengths differ: 4 and 1 (PATH, line 4)");
  EXPECT_EQ(parse_error("@r1\nA\nI\nI\n"),
            "FASTQ separator line does not start with '+' (PATH, line 3)");
  EXPECT_EQ(parse_error(std::string("@r1\nA\0\n+\nII\n", 14)),
            "NUL byte in FASTQ record (PATH, line 2)");
}

TEST(FastqParser, ShortBlockEndsTheInput) {
  TempDir dir;
  const auto reads = tolp_test::make_reads(5);
  tolp_test::write_file(dir.path("in.fastq"), tolp_test::fastq_text(reads));
  InputReader reader(dir.path("in.fastq"));
  std::vector<Read> block;
  std::vector<size_t> sizes;
  // Five reads in blocks of two give 2, 2, 1 and then 0. Each call replaces the content of
  // `block`, or the sizes would grow.
  for (int i = 0; i < 4; ++i) {
    reader->read_block(block, 2);
    sizes.push_back(block.size());
  }
  EXPECT_EQ(sizes, (std::vector<size_t>{2, 2, 1, 0}));
  reader->read_block(block, 0);
  EXPECT_TRUE(block.empty());
}

TEST(FastqParser, LongLinesSpanBufferRefills) {
  TempDir dir;
  // The short second record shows that parsing goes on at the right byte after the long lines.
  std::vector<Read> reads = {{"long", std::string(200000, 'A'), std::string(200000, 'I')},
                             {"next", "C", "I"}};
  tolp_test::write_file(dir.path("in.fastq"), tolp_test::fastq_text(reads));
  EXPECT_EQ(read_all(dir.path("in.fastq")), reads);
}

TEST(PlainReader, OpenAndReadFailuresAreReported) {
  TempDir dir;
  try {
    InputReader reader(dir.path("missing.fastq"));
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "plain open failed: " + dir.path("missing.fastq") + ": No such file or directory");
  }
  // A directory opens but cannot be read: a read error, not an empty input.
  InputReader reader(dir.path(""));
  std::vector<Read> block;
  try {
    reader->read_block(block, 10);
    FAIL() << "a read error passed for the end of the input";
  } catch (const std::runtime_error& e) {
    // `rfind` with position 0 tests for a prefix, so the system's reason after the path is left
    // open.
    EXPECT_EQ(std::string(e.what()).rfind("plain read failed: " + dir.path(""), 0), 0u) << e.what();
  }
}

TEST(PlainReader, ReadDeliversBytes) {
  TempDir dir;
  tolp_test::write_file(dir.path("x"), "hello world");
  InputReader reader(dir.path("x"));
  char buffer[32];
  EXPECT_EQ(reader->read(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  // Six of the 11 bytes are left, so a larger request gives a short count, and the next one gives
  // 0 for the end.
  EXPECT_EQ(reader->read(buffer, 32), 6u);
  EXPECT_EQ(reader->read(buffer, 32), 0u);
}

TEST(FastqWriter, WritesFourLineRecordsAndTruncates) {
  TempDir dir;
  const std::string path = dir.path("out.fastq");
  // These 30 bytes are longer than the 20 written below, so without truncation a tail of the old
  // text would remain.
  tolp_test::write_file(path, "old content that must go away\n");
  {
    FastqWriter writer(path, 1);
    writer.write_block({{"a b", "AC", "II"}, {"c", "", ""}});
    writer.write_block(std::vector<tolp::Read>());
    // A second `close` must do no harm, and `commit` comes after closing.
    writer->close();
    writer->close();
    writer->commit();
  }
  EXPECT_EQ(tolp_test::read_file(path), "@a b\nAC\n+\nII\n@c\n\n+\n\n");
}

TEST(FastqWriter, OpenFailuresNameThePath) {
  TempDir dir;
  const std::string path = dir.path("no/such/dir/out.fastq");
  try {
    FastqWriter writer(path, 1);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Failed to open " + path + ": the folder " +
                                         dir.path("no/such/dir") + " does not exist");
  }
}

// No file exists at this path, so the refusal can only rest on the name.
TEST(FastqWriter, FifoPathsAreRefusedWithoutCreatingAnything) {
  TempDir dir;
  const std::string path = dir.path("reads.fifo");
  try {
    FastqWriter writer(path, 1);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "FIFO outputs are unavailable on this platform");
  }
  EXPECT_FALSE(tolp_test::file_exists(path));
  try {
    InputReader reader(path);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "FIFO inputs are unavailable on this platform");
  }
}

TEST(PlainWriter, WriteErrorsSurface) {
  // On Linux every write to `/dev/full` fails for lack of space. Buffering may delay the error, so
  // both the 200000 bytes of lines and the flush stand inside the checked statement.
  tolp_internal::PlainWriter writer("/dev/full");
  const std::string line(1000, 'A');
  EXPECT_THROW(
      {
        for (int i = 0; i < 200; ++i) writer.write_line(line);
        writer.flush();
      },
      std::runtime_error);
}

}  // namespace
