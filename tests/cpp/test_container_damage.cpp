// Damage to a .tolp container must show as an error, not as changed reads.
// Every byte of a small two-block container is changed in turn and the
// container decoded again, and the container is cut at every length.
#include <gtest/gtest.h>

#include <zstd.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "container/block_format.h"
#include "container/container_writer.h"
#include "support/container_bytes.h"

namespace {

using tolp::Read;
using tolp_internal::ByteVector;
using tolp_internal::CompressedReadBlock;

// Reads shaped like sequencer output: a long shared name prefix, tails of
// varying length, random bases and qualities from a few values.
std::vector<Read> sequencer_like_reads(size_t n) {
  std::mt19937 random(20240611);
  const char quality_values[] = "#,:F";
  std::vector<Read> reads(n);
  for (size_t i = 0; i < n; ++i) {
    Read& read = reads[i];
    read.name = "M01234:56:000000000-ABCDE:1:1101:" + std::to_string(random() % 30000) + ":" +
                std::to_string(i);
    const size_t length = 20 + random() % 20;
    for (size_t j = 0; j < length; ++j) {
      read.sequence.push_back("ACGT"[random() % 4]);
      read.quality.push_back(quality_values[random() % 4]);
    }
  }
  return reads;
}

enum class Part { file_header, block_header, name_prefix, section };
const char* part_name(Part part) {
  switch (part) {
    case Part::file_header: return "file header";
    case Part::block_header: return "block header";
    case Part::name_prefix: return "name prefix";
    case Part::section: return "zstd section";
  }
  return "?";
}

// The part of the container that each byte belongs to.
std::vector<Part> parts_of(const std::vector<CompressedReadBlock>& blocks) {
  std::vector<Part> parts(tolp_internal::TOLP_FILE_HEADER_SIZE, Part::file_header);
  for (const CompressedReadBlock& block : blocks) {
    parts.insert(parts.end(), tolp_internal::generate_block_header(block).size(), Part::block_header);
    parts.insert(parts.end(), block.name_prefix.size(), Part::name_prefix);
    for (const ByteVector* section : {&block.name_lengths, &block.name_tails, &block.seq_lengths,
                                      &block.sequences, &block.qualities})
      parts.insert(parts.end(), section->size(), Part::section);
  }
  return parts;
}

enum class Outcome { error, identical, changed };

Outcome decode(const std::string& data, const std::vector<Read>& original) {
  std::istringstream in(data);
  try {
    return tolp_internal::read_tolp(in) == original ? Outcome::identical : Outcome::changed;
  } catch (const std::exception&) {
    return Outcome::error;
  }
}

TEST(DamagedContainer, NoByteChangeGivesChangedReads) {
  std::vector<Read> reads = sequencer_like_reads(300);
  reads[200].sequence[3] = 'n';  // the second block is stored one byte per base
  const std::vector<CompressedReadBlock> blocks = {
      tolp_internal::compress_reads(reads.data(), 150, 3),
      tolp_internal::compress_reads(reads.data() + 150, 150, 3)};
  const std::string intact = tolp_test::container_bytes(blocks);
  const std::vector<Part> parts = parts_of(blocks);
  ASSERT_EQ(parts.size(), intact.size());
  ASSERT_EQ(decode(intact, reads), Outcome::identical);

  // Header and prefix bytes take every other value; the rest get the
  // lowest bit flipped, a newline (what breaks a FASTQ record) and one
  // random change. The prefix is stored raw: the block's seal covers it.
  std::mt19937 random(7);
  for (size_t at = 0; at < intact.size(); ++at) {
    const uint8_t byte = static_cast<uint8_t>(intact[at]);
    std::vector<uint8_t> masks = {1, static_cast<uint8_t>(byte ^ '\n'),
                                  static_cast<uint8_t>(1 + random() % 255)};
    if (parts[at] != Part::section) {
      masks.clear();
      for (int mask = 1; mask < 256; ++mask) masks.push_back(static_cast<uint8_t>(mask));
    }
    for (const uint8_t mask : masks) {
      if (mask == 0) continue;
      std::string damaged = intact;
      damaged[at] = static_cast<char>(byte ^ mask);
      EXPECT_NE(decode(damaged, reads), Outcome::changed)
          << "byte " << at << " (" << part_name(parts[at]) << ") ^ " << int{mask};
    }
  }
}

// A container cut anywhere fails, at a block boundary too; only the cut
// right after the file header reads as an empty container, since a header
// has no room for a mark that readers of the first layout would accept.
TEST(DamagedContainer, EveryCutFails) {
  const std::vector<Read> reads = sequencer_like_reads(90);
  std::vector<CompressedReadBlock> blocks;
  for (size_t start = 0; start < reads.size(); start += 30)
    blocks.push_back(tolp_internal::compress_reads(reads.data() + start, 30, 3));
  const std::string intact = tolp_test::container_bytes(blocks);
  ASSERT_EQ(decode(intact, reads), Outcome::identical);
  for (size_t cut = 0; cut < intact.size(); ++cut) {
    const Outcome outcome = decode(intact.substr(0, cut), reads);
    if (cut == tolp_internal::TOLP_FILE_HEADER_SIZE)
      EXPECT_EQ(decode(intact.substr(0, cut), {}), Outcome::identical);
    else
      EXPECT_EQ(outcome, Outcome::error) << "cut at " << cut;
  }
}

// Frames without the content checksum, as containers written before it
// came in hold them, still decode.
TEST(DamagedContainer, SectionsCarryAChecksumAndOlderFramesWithoutOneStillRead) {
  const std::vector<Read> reads = sequencer_like_reads(20);
  CompressedReadBlock block = tolp_internal::compress_reads(reads, 3);
  auto without_checksum = [](ByteVector& frame) {
    constexpr uint8_t kChecksumFlag = 1u << 2;  // in the frame header descriptor
    ASSERT_GT(frame.size(), 4u);
    EXPECT_TRUE(frame[4] & kChecksumFlag);
    const std::string raw = tolp_test::unzstd(frame);
    ByteVector plain(ZSTD_compressBound(raw.size()));
    const size_t size = ZSTD_compress(plain.data(), plain.size(), raw.data(), raw.size(), 3);
    ASSERT_FALSE(ZSTD_isError(size));
    plain.resize(size);
    ASSERT_FALSE(plain[4] & kChecksumFlag);
    frame = plain;
  };
  for (ByteVector* section : {&block.name_lengths, &block.name_tails, &block.seq_lengths,
                              &block.sequences, &block.qualities})
    without_checksum(*section);
  EXPECT_EQ(tolp_internal::decompress_block(block), reads);
}

}  // namespace
