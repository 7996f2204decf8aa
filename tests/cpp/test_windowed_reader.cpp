// Blocks of reads built on several threads must be exactly those of the
// serial parser: the same reads, and the same failure at the same read and
// line, also for a record cut short; and a reader that decodes ahead on
// another thread must survive being dropped at any moment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <tbb/task_arena.h>

#include "io/gzip_reader.h"
#include "io/input_reader.h"
#include "support/compression.h"
#include "support/error_of.h"
#include "support/read_outcome.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_test::read_outcome;
using tolp_test::ReadOutcome;
using tolp_test::TempDir;

TEST(WindowedReader, ParallelBlocksAreTheSerialBlocks) {
  const std::vector<Read> reads = tolp_test::make_reads(30000, 40);
  const std::string good = tolp_test::fastq_text(reads);
  // A bad name line deep inside a large block, another one inside the
  // first records, and a last record that the input cuts short.
  std::string bad_late = good;
  bad_late.insert(tolp_test::fastq_text({reads.begin(), reads.begin() + 20000}).size(), "oops\n");
  std::string bad_early = good;
  bad_early.insert(tolp_test::fastq_text({reads.begin(), reads.begin() + 3}).size(), "\n");
  const std::string cut = good.substr(0, good.size() - 30);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {{"whole", good}, {"bad name late", bad_late}, {"empty name line early", bad_early},
               {"last record cut", cut}, {"no newline at the end", good.substr(0, good.size() - 1)}};
  TempDir dir;
  for (const Case& c : cases) {
    for (const char* suffix : {".fastq", ".fastq.gz", ".fastq.zst"}) {
      SCOPED_TRACE(std::string(c.name) + " " + suffix);
      const std::string path = dir.path(std::string("in") + suffix);
      const std::string ending(suffix);
      tolp_test::write_file(path, ending == ".fastq.gz"    ? tolp_test::gzip_member(c.text)
                                  : ending == ".fastq.zst" ? tolp_test::zstd_frame(c.text)
                                                           : c.text);
      for (size_t block : {size_t(1000), size_t(65535)}) {
        const ReadOutcome serial = read_outcome(path, false, block);
        EXPECT_EQ(read_outcome(path, true, block), serial) << "block " << block;
        if (c.text == good) EXPECT_EQ(serial.reads, reads);
      }
    }
  }
}

TEST(WindowedReader, ABadNameKeepsTheReadsBeforeIt) {
  TempDir dir;
  const std::vector<Read> reads = tolp_test::make_reads(10000, 20);
  const std::string path = dir.path("bad.fastq");
  tolp_test::write_file(path, tolp_test::fastq_text(reads) + "not a name\nACGT\n+\nIIII\n");
  const ReadOutcome parsed = read_outcome(path, true, 65535);
  EXPECT_EQ(parsed.error, "Invalid FASTQ read name: not a name (" + path + ", line 40001)");
  EXPECT_EQ(parsed.reads, reads);
}

// The gzip reader decodes the next window on a task while the caller
// parses: dropping the reader with that task queued or running must be
// safe, at every point of the input.
TEST(WindowedReader, AReaderDecodingAheadCanBeDroppedAnyTime) {
  TempDir dir;
  const std::string path = dir.path("in.fastq.gz");
  tolp_test::write_file(path, tolp_test::gzip_member(tolp_test::fastq_text(
                                  tolp_test::make_reads(40000, 100))));
  tbb::task_arena arena(4);
  arena.execute([&] {
    for (size_t blocks = 0; blocks < 12; ++blocks) {
      auto reader = std::make_unique<tolp_internal::GzipReader>(path, true);
      std::vector<Read> reads;
      for (size_t b = 0; b < blocks; ++b) reader->read_block(reads, 3000 + 500 * b);
      reader.reset();
    }
  });
}

}  // namespace
