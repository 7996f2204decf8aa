// The bytes of compressed FASTQ outputs: BGZF members and checksummed zstd
// frames that depend only on the reads and the settings, never on the
// engine or the thread count, and that the usual tools accept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include "core/sequence.h"
#include "engine/concat.h"
#include "engine/run.h"
#include "io/bgzf.h"
#include "io/fastq_encoder.h"
#include "io/fastq_text.h"
#include "io/input_reader.h"
#include "io/fastq_writer.h"
#include "io/zstd_frames.h"
#include "support/error_of.h"
#include "support/multi_member.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::FastqCodec;
using tolp_internal::FastqEncoding;
using tolp_test::read_file;
using tolp_test::TempDir;
using tolp_test::write_file;

bool have_tool(const std::string& name) {
  return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

// Exit status of a shell command, its output discarded.
int run_quietly(const std::string& command) {
  return std::system((command + " > /dev/null 2>&1").c_str());
}

// One read whose four FASTQ lines take exactly `bytes` bytes (at least 8).
Read read_of_text_size(size_t bytes, const std::string& name = "r") {
  const size_t rest = bytes - 6 - name.size();
  const size_t length = rest / 2;
  Read read{name + std::string(rest % 2, 'x'), std::string(length, 'A'), std::string(length, 'I')};
  for (size_t i = 0; i < length; i += 7) read.sequence[i] = "ACGT"[i % 4];
  return read;
}

std::vector<Read> sample_reads() {
  return tolp_test::read_with_input_reader(
      std::string(TOLP_SAMPLE_DIR) + "/sample_R1.fastq.gz");
}

struct TextCase {
  const char* name;
  std::vector<Read> reads;
};

std::vector<TextCase> text_cases() {
  return {
      {"empty", {}},
      {"one read", {{"r1 comment", "ACGTN", "II#II"}}},
      {"exactly 65536 bytes", {read_of_text_size(65536)}},
      {"65537 bytes", {read_of_text_size(65537)}},
      {"one read longer than 64 KiB", {read_of_text_size(200001)}},
      {"many members", tolp_test::make_reads(9000, 150)},
      {"sample reads", sample_reads()},
  };
}

// encode_fastq_block in an arena of `threads` threads.
std::string encode_with(int threads, const std::vector<Read>& reads, FastqEncoding encoding) {
  tbb::task_arena arena(threads);
  std::string bytes;
  arena.execute([&] { bytes = tolp_internal::encode_fastq_block(reads, encoding, threads > 1); });
  return bytes;
}

TEST(FastqEncoding, GzipBlocksAreBgzfAndDoNotDependOnThreads) {
  for (const TextCase& c : text_cases()) {
    const std::string text = tolp_test::fastq_text(c.reads);
    for (int level : {1, 6, 9}) {
      SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level));
      const FastqEncoding gzip{FastqCodec::gzip, level};
      const std::string serial = encode_with(1, c.reads, gzip);
      for (int threads : {2, 8})
        EXPECT_TRUE(encode_with(threads, c.reads, gzip) == serial) << threads << " threads";
      EXPECT_EQ(tolp_test::gunzip_all(serial), text);
      size_t total = 0;
      for (const auto& member : tolp_test::bgzf_members(serial)) {
        EXPECT_LE(member.size, tolp_internal::kBgzfMaxMemberSize);
        EXPECT_GT(member.text_size, 0u) << "an empty member inside the data";
        EXPECT_LE(member.text_size, tolp_internal::kBgzfTextPerMember);
        total += member.text_size;
      }
      EXPECT_EQ(total, text.size());
    }
  }
}

TEST(FastqEncoding, ZstdBlocksAreChecksummedFramesThatDoNotDependOnThreads) {
  std::vector<Read> big = tolp_test::make_reads(40000, 150);  // several frames
  for (std::vector<Read> reads : {std::vector<Read>{}, tolp_test::make_reads(3), big}) {
    const FastqEncoding zstd{FastqCodec::zstd, 3};
    const std::string serial = encode_with(1, reads, zstd);
    EXPECT_TRUE(encode_with(8, reads, zstd) == serial);
    bool checksummed = false;
    EXPECT_EQ(tolp_test::unzstd_all(serial, &checksummed), tolp_test::fastq_text(reads));
    EXPECT_TRUE(checksummed || reads.empty());
  }
}

// Compressors format only the piece they encode: every byte range must be
// exactly that range of the whole text, across record and field edges.
TEST(FastqEncoding, TextPiecesAreRangesOfTheWholeText) {
  std::vector<Read> reads = {{"", "", ""}, {"n1", "ACGT", "IIII"}, read_of_text_size(70000)};
  for (const Read& read : tolp_test::make_reads(50, 9)) reads.push_back(read);
  const std::string whole = tolp_test::fastq_text(reads);
  const tolp_internal::FastqText text(reads);
  ASSERT_EQ(text.size(), whole.size());
  for (size_t from : {size_t(0), size_t(1), size_t(5), size_t(11), size_t(69999), whole.size() - 3})
    for (size_t length : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(3000)}) {
      const size_t n = std::min(length, whole.size() - from);
      std::string piece(n, '?');
      text.copy(from, n, &piece[0]);
      EXPECT_EQ(piece, whole.substr(from, n)) << from << " + " << n;
    }
}

TEST(FastqEncoding, IncompressibleTextIsStoredWithinTheMemberLimit) {
  std::string noise(3 * tolp_internal::kBgzfTextPerMember, '\0');
  uint32_t state = 12345;
  for (char& c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  for (int level : {1, 9, 12}) {
    std::string out;
    tolp_internal::bgzf_compress(noise.data(), noise.size(), level, false, out);
    EXPECT_EQ(tolp_test::gunzip_all(out), noise);
    for (const auto& member : tolp_test::bgzf_members(out))
      EXPECT_LE(member.size, tolp_internal::kBgzfMaxMemberSize);
  }
}

// The outputs of whole runs: every engine and thread count writes the same
// bytes, and the tools of the field read them.
class CompressedRunOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    reads_ = tolp_test::make_reads(25000, 150);
    input_ = dir_.path("in.fastq");
    tolp_test::write_reads(input_, reads_);
  }

  // Runs a pass-through to `output` with `threads` threads, concatenation
  // when `concat` is set, and returns the output's bytes.
  std::string run(const std::string& output, int threads, bool concat) {
    const tolp::TolpRunConfig config(10000, 3, 3, 6, false, 0);
    if (concat) {
      tolp_concat({input_}, output, threads, config);
    } else {
      tolp_internal::run_engine(
          {input_},
          [output](std::vector<Read> batch, unsigned long long) {
            return std::vector<std::pair<std::string, Read>>{{output, std::move(batch[0])}};
          },
          threads, config);
    }
    return read_file(output);
  }

  TempDir dir_;
  std::vector<Read> reads_;
  std::string input_;
};

TEST_F(CompressedRunOutputs, EveryEngineAndThreadCountWritesTheSameBytes) {
  for (const char* name : {"out.fastq.gz", "out.fastq.zst", "out.fastq"}) {
    SCOPED_TRACE(name);
    const std::string path = dir_.path(name);
    const std::string reference = run(path, 1, false);
    for (bool concat : {false, true})
      for (int threads : {1, 2, 8})
        EXPECT_TRUE(run(path, threads, concat) == reference)
            << (concat ? "concat" : "run") << " with " << threads << " threads";
    EXPECT_EQ(tolp_test::read_with_input_reader(path), reads_);
  }
}

TEST_F(CompressedRunOutputs, GzipToolsAcceptTheOutput) {
  const std::string gz = dir_.path("out.fastq.gz");
  run(gz, 8, false);
  const std::string bytes = read_file(gz);
  EXPECT_EQ(bytes.substr(bytes.size() - 28), tolp_internal::bgzf_eof_member());
  EXPECT_EQ(run_quietly("gzip -t " + gz), 0);
  EXPECT_EQ(std::system(("gzip -dc " + gz + " | cmp -s - " + input_).c_str()), 0);
  if (!have_tool("bgzip")) GTEST_SKIP() << "bgzip not installed (Debian tabix)";
  // bgzip -t checks the BGZF structure, not only the gzip stream.
  EXPECT_EQ(run_quietly("bgzip -t " + gz), 0);
  if (!have_tool("samtools")) GTEST_SKIP() << "samtools not installed";
  // faidx-style indexing of a compressed FASTQ needs BGZF.
  EXPECT_EQ(run_quietly("samtools fqidx " + gz), 0);
  EXPECT_TRUE(tolp_test::file_exists(gz + ".fai"));
  EXPECT_TRUE(tolp_test::file_exists(gz + ".gzi"));
  EXPECT_EQ(std::system(("samtools fqidx " + gz + " r12345 2>/dev/null | grep -q '^@r12345$'").c_str()),
            0);
}

TEST_F(CompressedRunOutputs, ZstdOutputPassesZstdTestAndDamageIsDetected) {
  const std::string zst = dir_.path("out.fastq.zst");
  const std::string bytes = run(zst, 8, false);
  if (have_tool("zstd")) EXPECT_EQ(run_quietly("zstd -t " + zst), 0);
  // Flip one byte in the middle of the payload: decoding must fail rather
  // than give changed reads.
  std::string damaged = bytes;
  damaged[damaged.size() / 2] ^= 0x20;
  const std::string bad = dir_.path("bad.fastq.zst");
  write_file(bad, damaged);
  const std::string error = tolp_test::error_of([&] { tolp_test::read_with_input_reader(bad); });
  EXPECT_EQ(error.rfind("ZSTD_decompressStream failed: ", 0), 0u) << error;
}

TEST_F(CompressedRunOutputs, EmptyOutputsAreValidCompressedFiles) {
  for (const char* name : {"empty.fastq.gz", "empty.fastq.zst"}) {
    SCOPED_TRACE(name);
    const std::string path = dir_.path(name);
    {
      tolp_internal::FastqWriter writer(path, 6);
      writer->close();
      writer->commit();
    }
    EXPECT_TRUE(tolp_test::read_with_input_reader(path).empty());
    if (tolp::ends_with(name, ".gz")) EXPECT_EQ(read_file(path), tolp_internal::bgzf_eof_member());
  }
}

}  // namespace
