/*
 * Checks the block container from both sides: written block by block or whole, then read back in
 * requests of any size, as a whole, or from a damaged copy. Several tests share TwoBlocks, a small
 * container built in memory that also knows where its blocks and headers begin and end. Results
 * are compared as bytes, as reads and as exact error texts. A file writer takes its blocks, is
 * closed and is then committed, and only the commit replaces a file already at the path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "container/block_format.h"
#include "container/container_reader.h"
#include "container/container_writer.h"
#include "io/input_reader.h"
#include "support/container_bytes.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace {

using tolp::Read;
using tolp_internal::CompressedReadBlock;
using tolp_internal::compress_reads;
using tolp_test::TempDir;

using tolp_test::error_of;

// Copies the reads from index from up to but not including to; both must lie within the vector.
std::vector<Read> slice(const std::vector<Read>& reads, size_t from, size_t to) {
  return std::vector<Read>(reads.begin() + from, reads.begin() + to);
}

// Block sizes of a container, read block by block.
std::vector<size_t> block_sizes(const std::string& data) {
  std::istringstream in(data);
  // The file header has to be consumed first, so that the stream stands at the start of a block.
  tolp_internal::read_file_header(in, 1);
  // The loop peeks before each block, so a container without blocks gives an empty list and no
  // failed read.
  std::vector<size_t> sizes;
  while (in.peek() != EOF) sizes.push_back(tolp_internal::read_block(in).read_count);
  return sizes;
}

// A container of two blocks: reads 0-2, then reads 3-4.
struct TwoBlocks {
  // Members are initialised in the order they are declared, and later ones use those above, so the
  // order must stay.
  std::vector<Read> reads = tolp_test::make_reads(5, 6, "frag");
  CompressedReadBlock first = compress_reads(reads.data(), 3, 3);
  CompressedReadBlock second = compress_reads(reads.data() + 3, 2, 3);
  std::string bytes = tolp_test::container_bytes({first, second});
  // The file header takes 16 bytes, so the first block starts right after them.
  size_t first_start = 16;
  size_t second_start = 16 + tolp_test::block_bytes(first).size();
  // Header sizes count from the start of the block, so they can be compared with the offset of a
  // cut inside it.
  size_t first_header = tolp_internal::generate_block_header(first).size();
  size_t second_header = tolp_internal::generate_block_header(second).size();
};

TEST(ContainerFileReader, ServesAnyBlockSizeAcrossFileBlocks) {
  TempDir dir;
  TwoBlocks file;
  const std::string path = dir.path("two.tolp");
  tolp_test::write_file(path, file.bytes);

  tolp_internal::ContainerFileReader reader(path);
  std::vector<Read> got;
  // Takes all 3 reads of the first block and 1 of the second, whose other read must be kept for
  // the next call.
  reader.read_block(got, 4);
  EXPECT_EQ(got, slice(file.reads, 0, 4));
  reader.read_block(got, 4);
  EXPECT_EQ(got, slice(file.reads, 4, 5));
  // The end of the file is an empty result and not an error, and asking once more gives the same.
  reader.read_block(got, 4);
  EXPECT_TRUE(got.empty());
  reader.read_block(got, 4);
  EXPECT_TRUE(got.empty());

  // 3 takes the first block whole (handed over by a swap), 2 then the
  // second; the others cut blocks.
  for (size_t n : {1u, 2u, 3u, 4u, 5u, 65535u}) {
    tolp_internal::InputReader holder(path);
    std::vector<Read> all, block;
    do {
      // A block shorter than n marks the end. Where n divides 5, as 1 and 5 do, one more call
      // returns nothing and so ends the loop.
      holder->read_block(block, n);
      all.insert(all.end(), block.begin(), block.end());
    } while (block.size() == n);
    EXPECT_EQ(all, file.reads) << n;
  }
  // One vector reused for requests of changing sizes: whatever it held
  // before is overwritten or dropped.
  tolp_internal::InputReader mixed(path);
  std::vector<Read> all;
  // Yields 3 reads, then 1, then the single read that is left of the 4 asked for.
  for (size_t n : {3u, 1u, 4u}) {
    got.assign(7, Read("stale", "N", "!"));
    mixed->read_block(got, n);
    all.insert(all.end(), got.begin(), got.end());
  }
  EXPECT_EQ(all, file.reads);
  tolp_internal::InputReader holder(path);
  // The vector still holds a read from the loop above, so a request for 0 reads has to clear it
  // and not just return.
  holder->read_block(got, 0);
  EXPECT_TRUE(got.empty());
}

TEST(ContainerFileReader, RefusesByteAccessAndBadFiles) {
  TempDir dir;
  const std::string header_only = dir.path("empty.tolp");
  tolp_test::write_file(header_only, tolp_test::file_header_bytes());
  tolp_internal::ContainerFileReader reader(header_only);
  std::vector<Read> got{Read("stale", "A", "I")};
  reader.read_block(got, 10);
  EXPECT_TRUE(got.empty());
  char buffer[4];
  EXPECT_EQ(error_of([&] { reader.read(buffer, 4); }), "read() unsupported for TOLP; use read_block()");
  std::string line = "x";
  // Asking for bytes throws, but asking for a line only returns false.
  EXPECT_FALSE(reader.read_line(line));

  const std::string zero = dir.path("zero.tolp");
  tolp_test::write_file(zero, "");
  EXPECT_EQ(error_of([&] { tolp_internal::InputReader r(zero); }), "failed to read TOLP header");
  const std::string fastq = dir.path("reads.tolp");
  // The text is long enough to fill a file header, so the length check passes and the magic fails.
  tolp_test::write_file(fastq, tolp_test::fastq_text(tolp_test::make_reads(2)));
  EXPECT_EQ(error_of([&] { tolp_internal::InputReader r(fastq); }), "bad TOLP magic");
  const std::string missing = dir.path("missing.tolp");
  EXPECT_EQ(error_of([&] { tolp_internal::InputReader r(missing); }), "tolp open failed: " + missing + ": No such file or directory");
  // Only the last ending counts.
  EXPECT_EQ(error_of([&] { tolp_internal::InputReader r(dir.path("x.tolp.fifo")); }),
            "FIFO inputs are unavailable on this platform");
  const std::string gz_tolp = dir.path("x.gz.tolp");
  tolp_test::write_file(gz_tolp, tolp_test::file_header_bytes());
  tolp_internal::InputReader container(gz_tolp);
  container->read_block(got, 10);
  EXPECT_TRUE(got.empty());
}

// Every cut of a two-block file: the error that the cut deserves, raised
// when the reader reaches the damaged block, after the intact reads. A cut
// between the blocks is found because the first is not marked last; only
// the cut right after the file header reads as an empty file.
TEST(ContainerFileReader, EveryCutReportsItsDamage) {
  TempDir dir;
  TwoBlocks file;
  const std::string path = dir.path("cut.tolp");
  // Derives the message from at, the number of bytes left of the damaged block. With the first
  // block at 16, a cut at 18 leaves 2 bytes, fewer than the 4 of the meta; a cut at 20 leaves the
  // meta whole, and the header value falls short.
  auto expected_error = [&](size_t cut, size_t start, size_t header) -> std::string {
    const size_t at = cut - start;
    if (at == 0 && start == file.first_start) return "";
    if (at == 0) return "TOLP file cut at a block boundary (its last block is missing)";
    if (at < 4) return "short read while reading block meta";
    if (at < header) return "short read while reading header value";
    return "short read while reading block payload";
  };
  for (size_t cut = 0; cut < file.bytes.size(); ++cut) {
    const std::string data = file.bytes.substr(0, cut);
    tolp_test::write_file(path, data);
    SCOPED_TRACE(cut);
    if (cut < 16) {
      EXPECT_EQ(error_of([&] { tolp_internal::ContainerFileReader r(path); }), "failed to read TOLP header");
      continue;
    }
    // A cut exactly at second_start leaves the first block intact, so it counts as the second
    // block with none of its bytes left.
    const bool in_second = cut >= file.second_start;
    const std::string error = in_second ? expected_error(cut, file.second_start, file.second_header)
                                        : expected_error(cut, file.first_start, file.first_header);
    tolp_internal::ContainerFileReader reader(path);
    std::vector<Read> got;
    if (in_second) {
      // Asks for just the 3 reads of the first block, so that the damage shows in the next call
      // and not in this one.
      reader.read_block(got, 3);
      EXPECT_EQ(got, slice(file.reads, 0, 3));
    }
    // When nothing is thrown, error_of gives "<no error>", so the empty string is mapped to that.
    EXPECT_EQ(error_of([&] { reader.read_block(got, 3); }), error.empty() ? "<no error>" : error);
    if (error.empty()) EXPECT_TRUE(got.empty());

    // The whole-file reader over a seekable and an unseekable stream agrees.
    std::istringstream in(data);
    // Noticing a cut must not depend on seeking, hence the same bytes through a stream that cannot
    // seek.
    tolp_test::UnseekableStream pipe(data);
    for (std::istream* stream : {static_cast<std::istream*>(&in), static_cast<std::istream*>(&pipe)}) {
      std::vector<Read> all;
      const std::string whole = error_of([&] { all = tolp_internal::read_tolp(*stream); });
      EXPECT_EQ(whole, error.empty() ? "<no error>" : error);
      if (error.empty()) EXPECT_EQ(all, slice(file.reads, 0, in_second ? 3 : 0));
    }
  }
}

TEST(ContainerFileWriter, WritesHeaderThenBlocksAndEmptiesThem) {
  TempDir dir;
  TwoBlocks file;
  const std::string path = dir.path("out.tolp");
  {
    tolp_internal::ContainerFileWriter writer(path);
    // Copies, because the writer empties the blocks it is handed and the fixture should stay
    // whole.
    CompressedReadBlock first = file.first, second = file.second;
    writer.write_compressed_block(std::move(first));
    // Looking at the block after the move is deliberate: the writer has to leave it empty, not
    // merely in some valid state.
    EXPECT_TRUE(first.name_lengths.empty() && first.qualities.empty() && first.read_count == 0);
    writer.write_compressed_block(std::move(second));
    writer.flush();
    writer.close();
    // A second close must neither throw nor add bytes, which the comparison below would show.
    writer.close();
    writer.commit();
  }
  EXPECT_EQ(tolp_test::read_file(path), file.bytes);

  const std::string empty = dir.path("empty.tolp");
  // Closing without any block still makes a valid container, the bare file header.
  tolp_internal::ContainerWriter holder(empty);
  holder->close();
  holder->commit();
  EXPECT_EQ(tolp_test::read_file(empty), tolp_test::file_header_bytes());

  // An existing file is replaced only at commit.
  tolp_internal::ContainerFileWriter again(path);
  again.close();
  EXPECT_EQ(tolp_test::read_file(path), file.bytes);
  again.commit();
  EXPECT_EQ(tolp_test::read_file(path), tolp_test::file_header_bytes());
}

TEST(ContainerFileWriter, RefusesBadPathsWithoutCreatingFiles) {
  TempDir dir;
  const std::string fastq = dir.path("out.fastq");
  EXPECT_EQ(error_of([&] { tolp_internal::ContainerFileWriter w(fastq); }), "TolpfFileWriter: expected .tolp path");
  EXPECT_EQ(error_of([&] { tolp_internal::ContainerWriter w(fastq); }), "TolpfMultiWriter: expected .tolp path");
  EXPECT_FALSE(tolp_test::file_exists(fastq));
  const std::string nowhere = dir.path("no/such/dir/out.tolp");
  EXPECT_EQ(error_of([&] { tolp_internal::ContainerFileWriter w(nowhere); }),
            "TolpfFileWriter: open failed: " + nowhere + ": the folder " + dir.path("no/such/dir") +
                " does not exist");
}

// A file on a full disk: each failing step reports itself.
TEST(ContainerFileWriter, ReportsWriteFailuresWithThePathAndTheReason) {
  // On Linux each write to this device fails for lack of space; systems without it skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  const std::string path = dir.path("full.tolp");
  // The link gives the device a path that ends in .tolp, which the writer insists on.
  std::filesystem::create_symlink("/dev/full", path);
  // The header is written at once, so the device's refusal shows there.
  EXPECT_EQ(error_of([&] { tolp_internal::ContainerFileWriter writer(path); }),
            "TolpfFileWriter: header write failed: " + path + ": No space left on device");
}

TEST(WholeContainer, SeventyThousandReadsMakeTwoBlocks) {
  TempDir dir;
  const std::string path = dir.path("big.tolp");
  const auto reads = tolp_test::make_reads(70000, 12);
  {
    // The inner scope closes the stream, so everything is on disk before the file is read back.
    std::ofstream out(path, std::ios::binary);
    // Hands over a copy, since reads is compared with the result further down.
    tolp_internal::write_tolp(std::vector<Read>(reads), out, 3);
    ASSERT_TRUE(out.good());
  }
  const std::string data = tolp_test::read_file(path);
  // One block holds at most 65535 reads, and 70000 - 65535 = 4465 go to the second.
  EXPECT_EQ(block_sizes(data), (std::vector<size_t>{65535, 4465}));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(tolp_internal::read_tolp(in), reads);

  std::ostringstream empty;
  tolp_internal::write_tolp({}, empty, 3);
  EXPECT_EQ(empty.str(), tolp_test::file_header_bytes());
  std::istringstream empty_in(empty.str());
  EXPECT_TRUE(tolp_internal::read_tolp(empty_in).empty());
  // Four bytes cannot fill the file header, so the short read is reported before the wrong letter
  // matters.
  std::istringstream bad("TOLQ");
  EXPECT_EQ(error_of([&] { tolp_internal::read_tolp(bad); }), "failed to read TOLP header");
}

}  // namespace
