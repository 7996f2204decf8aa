/*
 * Writes and reads real files to show that the ending of a path selects the format on both sides.
 * One table of endings drives the writer and the reader tests, so the two sides are held to the
 * same rules. Output goes through write_block, close and commit in that order, and the destination
 * changes at the commit. Further tests cover refused FIFO paths, compression levels and a chain of
 * conversions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "core/path_format.h"
#include "io/input_reader.h"
#include "io/fastq_writer.h"
#include "support/compression.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace {

using tolp::Read;
using tolp_internal::InputReader;
using tolp_internal::FastqWriter;
using tolp_test::read_file;
using tolp_test::TempDir;
using tolp_test::write_file;

enum class Format { plain, gzip, zstd };

using tolp_test::error_of;

// Tells the format from the bytes on disk, independently of the code under test. compare() takes
// what there is, so content shorter than a signature, or empty, counts as plain.
Format format_of_bytes(const std::string& bytes) {
  if (bytes.compare(0, 2, "\x1f\x8b") == 0) return Format::gzip;
  if (bytes.compare(0, 4, "\x28\xb5\x2f\xfd") == 0) return Format::zstd;
  return Format::plain;
}

std::string encode(Format format, const std::string& text) {
  switch (format) {
    case Format::gzip: return tolp_test::gzip_member(text);
    case Format::zstd: return tolp_test::zstd_frame(text);
    case Format::plain: break;
  }
  return text;
}

std::vector<Read> read_all(const std::string& path) {
  return tolp_test::read_with_input_reader(path, 1000);
}

// `writer` offers write_block itself, while close and commit are reached through its -> operator.
// Leaving out the commit would drop the output.
void write_all(const std::string& path, int level, const std::vector<Read>& reads) {
  FastqWriter writer(path, level);
  writer.write_block(reads);
  writer->close();
  writer->commit();
}

// The last ending decides: reads.tolp.gz is gzip, while reads.gz.txt is plain. A .mem name is an
// ordinary file here, although format_of calls it a key, because these tests open the reader and
// writer directly.
const struct {
  const char* name;
  Format format;
} kEndings[] = {
    {"reads.fastq.gz", Format::gzip},  {"reads.gz", Format::gzip},
    {"reads.tolp.gz", Format::gzip},   {"reads.fastq.zst", Format::zstd},
    {"reads.zst", Format::zstd},       {"reads.fastq", Format::plain},
    {"reads.fq", Format::plain},       {"reads", Format::plain},
    {"reads.FASTQ.GZ", Format::gzip},  {"reads.Gz", Format::gzip},
    {"reads.ZST", Format::zstd},       {"reads.gz.txt", Format::plain},
    {"reads.zst.fastq", Format::plain}, {"reads.mem", Format::plain},
};

TEST(PathDispatch, WritersChooseTheFormatByTheEndingInAnyCase) {
  const auto reads = tolp_test::make_reads(4);
  for (const auto& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    TempDir dir;
    const std::string path = dir.path(ending.name);
    write_all(path, 6, reads);
    const std::string bytes = read_file(path);
    EXPECT_EQ(format_of_bytes(bytes), ending.format);
    // Compressed bytes depend on the compressor, so the exact comparison is made for plain text
    // alone.
    if (ending.format == Format::plain) EXPECT_EQ(bytes, tolp_test::fastq_text(reads));
  }
}

TEST(PathDispatch, ReadersChooseTheFormatByTheEndingInAnyCase) {
  const auto reads = tolp_test::make_reads(4);
  for (const auto& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    TempDir dir;
    const std::string path = dir.path(ending.name);
    // The file comes from the test helpers and not from FastqWriter, so an error shared by writer
    // and reader can't hide itself.
    write_file(path, encode(ending.format, tolp_test::fastq_text(reads)));
    EXPECT_EQ(read_all(path), reads);
  }
}

TEST(PathDispatch, TolpEndingGoesToTheContainerReader) {
  TempDir dir;
  for (const char* name : {"reads.gz.tolp", "reads.TOLP"}) {
    const std::string path = dir.path(name);
    // An empty file suffices: the message about the TOLP header shows which reader was chosen.
    write_file(path, "");
    EXPECT_EQ(error_of([&] { InputReader r(path); }), "failed to read TOLP header") << name;
  }
}

// Judges the text of the path, with no file behind it. The dot belongs to the ending, so "mem" is
// a FASTQ name while ".gz" alone is gzip.
TEST(PathDispatch, FormatOfAPathIgnoresLetterCase) {
  using tolp_internal::PathFormat;
  const struct {
    const char* path;
    PathFormat format;
  } cases[] = {
      {"a.fastq", PathFormat::fastq},        {"a.FQ", PathFormat::fastq},
      {"a.fastq.gz", PathFormat::fastq_gzip}, {"A.FASTQ.GZ", PathFormat::fastq_gzip},
      {"a.zSt", PathFormat::fastq_zstd},     {"a.Tolp", PathFormat::tolp_file},
      {"x.MEM", PathFormat::mem_key},        {"mem", PathFormat::fastq},
      {".gz", PathFormat::fastq_gzip},       {"a.gz.fastq", PathFormat::fastq},
  };
  for (const auto& c : cases) EXPECT_EQ(tolp_internal::format_of(c.path), c.format) << c.path;
  EXPECT_TRUE(tolp_internal::is_fifo_path("p.FIFO"));
  EXPECT_FALSE(tolp_internal::is_fifo_path("p.fifo.gz"));
}

TEST(PathDispatch, FifoPathsAreRefusedBeforeAnythingIsOpened) {
  TempDir dir;
  for (const char* name : {"reads.fifo", "reads.fastq.gz.fifo"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.path(name);
    EXPECT_EQ(error_of([&] { FastqWriter w(path, 6); }),
              "FIFO outputs are unavailable on this platform");
    EXPECT_FALSE(tolp_test::file_exists(path));
    // Nothing exists at this path, so getting the FIFO message instead of an open error shows that
    // the refusal comes first.
    EXPECT_EQ(error_of([&] { InputReader r(path); }), "FIFO inputs are unavailable on this platform");
    // Refused even when a file of that name exists.
    write_file(path, "@r\nA\n+\nI\n");
    EXPECT_EQ(error_of([&] { InputReader r(path); }), "FIFO inputs are unavailable on this platform");
    std::remove(path.c_str());
  }
}

TEST(PathDispatch, LevelReachesOnlyTheCompressingWriters) {
  TempDir dir;
  // Enough reads that levels 1 and 9 give clearly different sizes.
  const auto reads = tolp_test::make_reads(5000, 60);
  std::map<std::string, std::string> bytes;
  for (const char* name : {"a.gz", "a.zst", "a.fastq"}) {
    for (int level : {1, 9}) {
      const std::string path = dir.path(std::to_string(level) + name);
      write_all(path, level, reads);
      bytes[std::to_string(level) + name] = read_file(path);
    }
  }
  EXPECT_LT(bytes["9a.gz"].size(), bytes["1a.gz"].size());
  EXPECT_LT(bytes["9a.zst"].size(), bytes["1a.zst"].size());
  // Plain output must be the same at both levels, byte for byte.
  EXPECT_EQ(bytes["9a.fastq"], bytes["1a.fastq"]);
}

TEST(PathDispatch, ExistingOutputsAreReplacedOnlyAtCommit) {
  const auto reads = tolp_test::make_reads(3);
  for (const char* name : {"out.fastq", "out.gz", "out.zst"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string path = dir.path(name);
    const std::string old(100000, 'x');
    write_file(path, old);
    {
      // This writer is closed but goes out of scope without a commit. The old content must
      // survive, and the folder must hold one file, so no temporary is left behind.
      FastqWriter dropped(path, 3);
      dropped.write_block(reads);
      dropped->close();
    }
    EXPECT_EQ(read_file(path), old);
    EXPECT_EQ(dir.files().size(), 1u);
    FastqWriter writer(path, 3);
    writer.write_block(reads);
    writer->close();
    // Closing alone must not touch the destination.
    EXPECT_EQ(read_file(path), old);
    writer->commit();
    EXPECT_EQ(read_all(path), reads);
    EXPECT_EQ(dir.files().size(), 1u);
  }
}

TEST(PathDispatch, RoundTripThroughEveryFormatKeepsTheReads) {
  TempDir dir;
  std::vector<Read> reads = tolp_test::make_reads(3000, 100);
  // At 70000 bases this read is longer than 64 KiB, the most that one BGZF block holds, so it has
  // to cross block borders.
  reads.push_back({"long one", std::string(70000, 'G'), std::string(70000, 'F')});
  // A record with all fields empty is still a record and must not be taken for the end.
  reads.push_back({"", "", ""});
  const std::string original = dir.path("in.fastq");
  write_file(original, tolp_test::fastq_text(reads));
  std::string from = original;
  for (const char* name : {"step.fastq.gz", "step.fastq.zst", "out.fastq"}) {
    const std::string to = dir.path(name);
    InputReader reader(from);
    FastqWriter writer(to, 3);
    std::vector<Read> block;
    // A block shorter than 500 marks the end. The 3002 reads make six full blocks and one of 2;
    // the last block is written before the test for the end, or those two would be lost.
    do {
      reader->read_block(block, 500);
      writer.write_block(block);
    } while (block.size() == 500);
    writer->close();
    writer->commit();
    // Each output feeds the next step, so its commit has to come first. The final text has passed
    // through gzip and Zstandard and must equal the original bytes.
    from = to;
  }
  EXPECT_EQ(read_all(dir.path("step.fastq.zst")), reads);
  EXPECT_EQ(read_file(from), read_file(original));
}

}  // namespace
