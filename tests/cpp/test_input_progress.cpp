#include <gtest/gtest.h>

#include <filesystem>

#include "engine/input_progress.h"
#include "engine/run.h"
#include "io/input_reader.h"
#include "support/compression.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp_test::TempDir;

// Every reader that reads a file counts the file's bytes, whatever its
// format and however it parses.
TEST(InputProgress, ReadersCountEveryByteOfTheirFile) {
  TempDir dir;
  const auto reads = tolp_test::make_reads(5000, 100);
  const std::string text = tolp_test::fastq_text(reads);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a.fastq", text},
      {"a.fastq.gz", tolp_test::gzip_member(text)},
      {"a.fastq.zst", tolp_test::zstd_frame(text)},
  };
  for (const Case& c : cases) {
    for (bool parallel : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (parallel ? " parallel" : ""));
      const std::string path = dir.path(c.name);
      tolp_test::write_file(path, c.bytes);
      tolp_internal::InputReader reader(path, parallel);
      EXPECT_EQ(reader.reader().bytes_consumed(), 0u);
      std::vector<tolp::Read> block;
      do reader->read_block(block, 700);
      while (block.size() == 700);
      EXPECT_EQ(reader.reader().bytes_consumed(), c.bytes.size());
      EXPECT_EQ(reader.reader().records_delivered(), reads.size());
    }
  }
  const std::string container = dir.path("a.tolp");
  tolp_test::write_reads(container, reads);
  tolp_internal::InputReader reader(container);
  std::vector<tolp::Read> block;
  do reader->read_block(block, 700);
  while (block.size() == 700);
  EXPECT_EQ(reader.reader().bytes_consumed(), std::filesystem::file_size(container));
  EXPECT_EQ(reader.reader().records_delivered(), reads.size());
}

// The thread that runs the engine sees the run's progress grow to the
// inputs' size, and nothing once the run has ended.
TEST(InputProgress, TheRunningThreadSeesItsRunsProgress) {
  TempDir dir;
  const std::string a = dir.path("a.fastq"), b = dir.path("b.fastq.gz");
  tolp_test::write_reads(a, tolp_test::make_reads(3000, 80));
  tolp_test::write_reads(b, tolp_test::make_reads(3000, 80));
  const uint64_t total = std::filesystem::file_size(a) + std::filesystem::file_size(b);
  std::vector<tolp_internal::InputProgress> seen;
  tolp::TolpRunConfig config(500, 3, 3, 6, false, 0);
  tolp_internal::run_engine(
      {a, b},
      [&](std::vector<tolp::Read>, unsigned long long index) {
        if (index % 500 == 0) seen.push_back(tolp_internal::current_input_progress());
        return std::vector<std::pair<std::string, tolp::Read>>();
      },
      1, config);
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& progress : seen) EXPECT_EQ(progress.total, total);
  EXPECT_GT(seen.front().consumed, 0u);
  EXPECT_LE(seen.back().consumed, total);
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i].consumed, seen[i - 1].consumed);
    EXPECT_GE(seen[i].records, seen[i - 1].records);
  }
  // Record 2501 is in blocks of 500 the readers delivered in step: at
  // least 2500 reads of each input came before it, and never more than all.
  EXPECT_GE(seen.back().records, 2u * 2500);
  EXPECT_LE(seen.back().records, 2u * 3000);
  EXPECT_EQ(tolp_internal::current_input_progress().total, 0u);
}

}  // namespace
