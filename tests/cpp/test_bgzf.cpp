// BGZF input decoded in parallel batches must read exactly as the streaming
// decoder reads it: the same text, and the same failure for a damaged file,
// wherever the batches begin and end and whatever follows the BGZF members.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <tbb/task_arena.h>

#include "io/input_reader.h"
#include "support/compression.h"
#include "support/gzip_decode.h"
#include "support/gzip_fixtures.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_test::GzipOutcome;
using tolp_test::TempDir;
using tolp_test::write_file;

// Batches hold this many members; fixtures below span several.
constexpr size_t kBatch = 64;

template <typename F>
auto in_arena(F&& f) {
  tbb::task_arena arena(4);
  return arena.execute(std::forward<F>(f));
}

GzipOutcome decode_parallel(const std::string& path) {
  return in_arena([&] { return tolp_test::gzip_decode(path, true); });
}

std::vector<Read> reads_of(const std::string& path, bool parallel) {
  return in_arena([&] {
    tolp_internal::InputReader reader(path, parallel);
    std::vector<Read> all, block;
    do {
      reader->read_block(block, 7);
      all.insert(all.end(), block.begin(), block.end());
    } while (block.size() == 7);
    return all;
  });
}

std::string reads_text(size_t n) { return tolp_test::fastq_text(tolp_test::make_reads(n, 60)); }

// The BSIZE field of the BGZF block at `at` (hand-built: BC comes first).
size_t bsize(const std::string& file, size_t at) {
  return static_cast<unsigned char>(file[at + 16]) | static_cast<unsigned char>(file[at + 17]) << 8;
}
void set_bsize(std::string& file, size_t at, size_t value) {
  file[at + 16] = static_cast<char>(value & 0xFF);
  file[at + 17] = static_cast<char>(value >> 8);
}

// Offset of member `index` in a file of BGZF blocks.
size_t member_offset(const std::string& file, size_t index) {
  size_t at = 0;
  for (size_t i = 0; i < index; ++i) at += bsize(file, at) + 1;
  return at;
}

TEST(Bgzf, FileWrittenByBgzipReadsTheSameBothWays) {
  if (std::system("command -v bgzip > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "bgzip (Debian package tabix) is not on PATH";
  TempDir dir;
  // About 100 blocks of bgzip's 65280 bytes: two batches and a part.
  const std::vector<Read> reads = tolp_test::make_reads(45000, 100);
  const std::string text = tolp_test::fastq_text(reads);
  write_file(dir.path("in.fastq"), text);
  const std::string path = dir.path("in.fastq.gz");
  ASSERT_EQ(std::system(("bgzip -c " + dir.path("in.fastq") + " > " + path).c_str()), 0);
  ASSERT_EQ(tolp_test::read_file(path).substr(12, 2), "BC") << "not BGZF";
  EXPECT_EQ(tolp_test::gzip_decode(path), (GzipOutcome{text, ""}));
  EXPECT_EQ(decode_parallel(path), (GzipOutcome{text, ""}));
  EXPECT_EQ(reads_of(path, true), reads);
}

TEST(Bgzf, HandBuiltFilesReadTheSameBothWays) {
  const std::string text = reads_text(3000);  // ~240 KB: ~240 blocks of 1000
  const std::string blocks = tolp_test::bgzf_file(text, 1000);
  const std::string other = "@plain\nACGT\n+\nIIII\n";
  std::string tagged;
  for (size_t at = 0; at < 100000; at += 5000)
    tagged += tolp_test::bgzf_block(text.substr(at, 5000), std::string("XY\x01\x00z", 5));
  const struct {
    const char* label;
    std::string file;
    std::string text;
  } cases[] = {
      // 1000 bytes per block put every batch boundary inside a record.
      {"batches end mid-record", blocks, text},
      {"no EOF block", blocks.substr(0, blocks.size() - 28), text},
      {"then a plain member", blocks + tolp_test::gzip_member(other), text + other},
      {"BGZF, plain, BGZF", blocks + tolp_test::gzip_member(other) + blocks, text + other + text},
      {"two files joined", blocks + blocks, text + text},
      {"zero padding", blocks + std::string(100, '\0'), text},
      {"one batch exactly", tolp_test::bgzf_file(text.substr(0, 63 * 1000), 1000), text.substr(0, 63000)},
      {"one batch and the EOF block", tolp_test::bgzf_file(text.substr(0, kBatch * 1000), 1000),
       text.substr(0, kBatch * 1000)},
      {"full 64 KiB blocks", tolp_test::bgzf_file(text, 65536), text},
      {"other subfields first", tagged, text.substr(0, 100000)},
      {"only the EOF block", tolp_test::bgzf_eof(), ""},
      // No BGZF writer makes one, but it is still a valid gzip member.
      {"a block of more than 64 KiB", tolp_test::bgzf_block(std::string(300000, 'A')) + blocks,
       std::string(300000, 'A') + text},
  };
  TempDir dir;
  const std::string path = dir.path("in.gz");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    write_file(path, c.file);
    EXPECT_EQ(tolp_test::gzip_decode(path), (GzipOutcome{c.text, ""}));
    EXPECT_EQ(decode_parallel(path), (GzipOutcome{c.text, ""}));
  }
  write_file(path, blocks);
  EXPECT_EQ(reads_of(path, true), tolp_test::make_reads(3000, 60));
}

TEST(Bgzf, DamageFailsTheSameBothWays) {
  const std::string text = reads_text(3000);
  const std::string good = tolp_test::bgzf_file(text, 1000);
  const std::string trailing = "trailing bytes after the last member";
  // Changes one member: the first, or one in the second batch.
  struct Damage {
    const char* label;
    void (*apply)(std::string& file, size_t member, size_t next);
    const char* reason;  // nullptr: not damage to gzip, the text reads whole
  };
  const Damage damages[] = {
      {"CRC", [](std::string& f, size_t, size_t next) { f[next - 8] ^= 0x01; }, "CRC-32 mismatch"},
      {"length", [](std::string& f, size_t, size_t next) { f[next - 4] ^= 0x01; }, "length mismatch"},
      {"length over 64 KiB", [](std::string& f, size_t, size_t next) { f[next - 2] = 0x7F; },
       "length mismatch"},
      {"deflate data", [](std::string& f, size_t m, size_t) { f[m + 18] = 0x07; },
       "invalid compressed data"},
      {"reserved flag", [](std::string& f, size_t m, size_t) { f[m + 3] |= 0x40; }, "invalid header"},
      {"cut", [](std::string& f, size_t m, size_t) { f.resize(m + 30); }, "unexpected end of file"},
      {"garbage instead", [](std::string& f, size_t m, size_t) { f.replace(m, 3, "abc"); },
       trailing.c_str()},
      // gzip itself never looks at BSIZE, so neither may the batches.
      {"BSIZE too small", [](std::string& f, size_t m, size_t) { set_bsize(f, m, bsize(f, m) - 1); },
       nullptr},
      {"BSIZE too large", [](std::string& f, size_t m, size_t) { set_bsize(f, m, bsize(f, m) + 5); },
       nullptr},
      // BSIZE counts the bytes put between the data and the trailer, so
      // only where the deflate data end can tell.
      {"bytes before the trailer",
       [](std::string& f, size_t m, size_t next) {
         f.insert(next - 8, 4, '\0');
         set_bsize(f, m, bsize(f, m) + 4);
       },
       "CRC-32 mismatch"},
      {"BC replaced", [](std::string& f, size_t m, size_t) { f[m + 12] = 'X'; }, nullptr},
  };
  TempDir dir;
  const std::string path = dir.path("in.gz");
  for (const size_t member : {size_t{0}, kBatch + 5}) {
    for (const auto& damage : damages) {
      // The first member's garbage is a file that is no gzip at all.
      if (member == 0 && damage.reason == trailing.c_str()) continue;
      SCOPED_TRACE(std::string(damage.label) + " of member " + std::to_string(member));
      std::string file = good;
      damage.apply(file, member_offset(file, member), member_offset(file, member + 1));
      write_file(path, file);
      const GzipOutcome serial = tolp_test::gzip_decode(path);
      if (damage.reason == nullptr)
        EXPECT_EQ(serial, (GzipOutcome{text, ""}));
      else
        EXPECT_EQ(serial.error, "gzip read failed: " + path + ": " + damage.reason);
      const GzipOutcome parallel = decode_parallel(path);
      EXPECT_EQ(parallel.error, serial.error);
      if (serial.error.empty()) EXPECT_TRUE(parallel.text == serial.text) << "texts differ";
    }
  }
  write_file(path, good + "junk");
  EXPECT_EQ(decode_parallel(path).error, "gzip read failed: " + path + ": " + trailing);
}

TEST(Bgzf, EveryCutFailsOrKeepsWholeMembers) {
  const std::vector<std::string> parts = {"@a\nACGT\n+\nIIII\n", "@b\nGG", "\n+\n##\n"};
  std::string file, text;
  std::vector<size_t> ends;
  std::vector<std::string> texts;
  for (const auto& part : parts) {
    file += tolp_test::bgzf_block(part);
    text += part;
    ends.push_back(file.size());
    texts.push_back(text);
  }
  file += tolp_test::bgzf_eof();
  ends.push_back(file.size());
  texts.push_back(text);
  TempDir dir;
  const std::string path = dir.path("in.gz");
  for (size_t cut = 2; cut <= file.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    write_file(path, file.substr(0, cut));
    const GzipOutcome serial = tolp_test::gzip_decode(path);
    EXPECT_EQ(decode_parallel(path), serial);
    size_t whole = 0;
    while (whole < ends.size() && ends[whole] != cut) ++whole;
    if (whole < ends.size())
      EXPECT_EQ(serial, (GzipOutcome{texts[whole], ""}));
    else
      EXPECT_EQ(serial.error, "gzip read failed: " + path + ": unexpected end of file");
  }
}

}  // namespace
