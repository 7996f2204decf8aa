/*
 * Checks how reads become TOLP blocks and come back, and which error text damaged input produces.
 * compress_reads turns reads into a CompressedReadBlock whose sections, apart from the name
 * prefix, are separate zstd frames; write_block_bytes serialises it, read_block parses such bytes,
 * and decompress_block rebuilds the reads. Some tests go the whole way round, while others enter
 * midway with edited bytes for read_block or edited fields for decompress_block. Messages are
 * compared literally through error_of, so rewording one in the library breaks tests here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "container/block_format.h"
#include "container/block_seal.h"
#include "support/container_bytes.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace {

using tolp::Read;
using tolp_internal::ByteVector;
using tolp_internal::CompressedReadBlock;
using tolp_internal::compress_reads;
using tolp_internal::decompress_block;
using tolp_test::bytes;
using tolp_test::unzstd;

using tolp_test::error_of;

// Rebuilds the 32-bit metadata word from the first four header bytes, lowest byte first. The top
// byte is cast before the shift because it would otherwise be promoted to int, where a set high
// bit does not fit after shifting by 24.
uint32_t metadata_word(const CompressedReadBlock& block) {
  const ByteVector header = tolp_internal::generate_block_header(block);
  return header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24;
}

// Parses from a seekable string stream; tests that need the other kind of input pass an
// UnseekableStream to read_block themselves.
CompressedReadBlock block_from(const std::string& data) {
  std::istringstream in(data);
  return tolp_internal::read_block(in);
}

// Stays in memory: the block goes straight from encoder to decoder, so neither the header bytes
// nor read_block is exercised here.
std::vector<Read> round_trip(const std::vector<Read>& reads, int level) {
  return decompress_block(compress_reads(reads, level));
}

// Traces one small block by hand. The names share "read", which leaves the tails "1" and "22":
// lengths 1 and 2, stored joined as "122". Sequences and qualities are likewise joined across
// reads, and only the length sections tell where one read ends.
TEST(BlockFormat, TwoPackedReadsHaveTheDocumentedLayout) {
  const std::vector<Read> reads = {{"read1", "ACGTN", "IIIII"}, {"read22", "GA", "#!"}};
  const CompressedReadBlock block = compress_reads(reads, 3);

  EXPECT_EQ(block.name_prefix, "read");
  EXPECT_EQ(unzstd(block.name_lengths), bytes({1, 2}));
  EXPECT_EQ(unzstd(block.name_tails), "122");
  EXPECT_EQ(unzstd(block.seq_lengths), bytes({5, 2}));
  // Two bases share a byte, the first in the high half, with A=0, C=1, G=2, T=3 and N=14. ACGTN
  // and GA run together as AC GT NG A, giving 01 23 E2 and a last byte whose unused low half is
  // zero. Packing does not restart at a read boundary, so seven bases take four bytes.
  EXPECT_EQ(unzstd(block.sequences), bytes({0x01, 0x23, 0xE2, 0x00}));
  EXPECT_EQ(unzstd(block.qualities), "IIIII#!");
  EXPECT_EQ(block.name_tails_size, 3u);
  EXPECT_EQ(block.sequences_size, 4u);
  EXPECT_EQ(block.packed, 1);

  // Word 0x400000 (only the packed bit), then nine one-byte values.
  const std::string expected_header =
      bytes({0x00, 0x00, 0x40, 0x00, 2, 3, 4, 4}) +
      bytes({static_cast<int>(block.name_lengths.size()), static_cast<int>(block.name_tails.size()),
             static_cast<int>(block.seq_lengths.size()), static_cast<int>(block.sequences.size()),
             static_cast<int>(block.qualities.size())});
  auto as_string = [](const ByteVector& v) { return std::string(v.begin(), v.end()); };
  EXPECT_EQ(as_string(tolp_internal::generate_block_header(block)), expected_header);
  // The payload follows the header in this fixed order, with the prefix as plain text and the
  // other five sections as compressed frames. The header values 2, 3, 4, 4 before the frame sizes
  // are the read count, the tail bytes, the packed sequence bytes and the prefix length.
  EXPECT_EQ(tolp_test::block_bytes(block),
            expected_header + "read" + as_string(block.name_lengths) + as_string(block.name_tails) +
                as_string(block.seq_lengths) + as_string(block.sequences) +
                as_string(block.qualities));
  EXPECT_EQ(decompress_block(block), reads);
}

TEST(BlockFormat, FileHeaderBytes) {
  // Sixteen bytes: the magic at 0 to 3, ten zero bytes at 4 to 13, the byte order at 14 and the
  // version at 15. The damage cases for the file header index into this layout.
  EXPECT_EQ(tolp_test::file_header_bytes(), std::string("TOLP") + std::string(10, '\0') + bytes({0, 1}));
  EXPECT_FALSE(tolp_internal::is_big_endian());
}

// The low two bits of the metadata word give the width of the read count. 255 still fits one byte
// (FF, code 0), while 256 takes two bytes, low byte first (00 01, code 1).
TEST(BlockFormat, ReadCountWidthSwitchesAt256) {
  for (size_t n : {255u, 256u}) {
    const auto reads = tolp_test::make_reads(n, 4);
    const CompressedReadBlock block = compress_reads(reads, 3);
    const ByteVector header = tolp_internal::generate_block_header(block);
    const uint32_t word = metadata_word(block);
    if (n == 255) {
      EXPECT_EQ(word & 3, 0u);
      EXPECT_EQ(header[4], 0xFF);
    } else {
      EXPECT_EQ(word & 3, 1u);
      EXPECT_EQ(header[4], 0x00);
      EXPECT_EQ(header[5], 0x01);
    }
    EXPECT_EQ(decompress_block(block), reads);
  }
}

TEST(BlockFormat, SequenceLengthWidthSwitchesAt256Bases) {
  for (size_t length : {255u, 256u}) {
    const auto reads = tolp_test::make_reads(3, length);
    const CompressedReadBlock block = compress_reads(reads, 3);
    const uint8_t code = length == 255 ? 0 : 1;
    EXPECT_EQ(block.seq_length_code, code);
    EXPECT_EQ((metadata_word(block) >> 20) & 3, code);
    // One width serves all lengths of a block: three reads of 255 bases take 3 bytes, three of 256
    // take 6. The code + 1 formula holds only for codes 0 and 1, since code 2 means four bytes and
    // code 3 eight.
    EXPECT_EQ(unzstd(block.seq_lengths).size(), 3u * (code + 1));
    EXPECT_EQ(decompress_block(block), reads);
  }
  // Name tails: 300 bytes past the shared prefix need 2-byte lengths.
  const std::vector<Read> long_names = {{"a" + std::string(300, 'x'), "A", "I"}, {"b", "C", "I"}};
  // These names have no common first letter, so the prefix is empty and the tails are 301 and 1
  // bytes long. The longer one forces two-byte lengths on both.
  const CompressedReadBlock block = compress_reads(long_names, 3);
  EXPECT_EQ(block.name_length_code, 1);
  EXPECT_EQ((metadata_word(block) >> 18) & 3, 1u);
  EXPECT_EQ(decompress_block(block), long_names);
}

// A block holds at most 65535 reads. The fixture has one more, so the pointer overload is given
// the first 65535 and must succeed, while passing the whole vector must be refused.
TEST(BlockFormat, BlockSizeLimits) {
  const auto reads = tolp_test::make_reads(65536, 2);
  const CompressedReadBlock block = compress_reads(reads.data(), 65535, 1);
  EXPECT_EQ(block.read_count, 65535);
  EXPECT_EQ(decompress_block(block), std::vector<Read>(reads.begin(), reads.end() - 1));
  EXPECT_EQ(error_of([&] { compress_reads(reads, 1); }), "block size > MAX_BLOCKSIZE");
}

TEST(BlockFormat, UnpackableBlocksStoreOneBytePerBase) {
  struct Case {
    std::vector<Read> reads;
    int level;
  } cases[] = {
      {{{"a", "ACGT", "IIII"}, {"b", "GGTA", "IIII"}}, 20},
      {{{"a", "ACGT", "IIII"}, {"b", "GGTA", "IIII"}}, 21},
      {{{"a", "ACGT", "IIII"}, {"b", "GGTA", "IIII"}}, 22},
      {{{"a", "ACGT", "IIII"}, {"b", "GGtA", "IIII"}}, 3},
      {{{"a", "AC-T", "IIII"}, {"b", "GG.A", "IIII"}}, 19},
  };
  // Two separate reasons lead to unpacked storage: a level of 20 or more, even for plain ACGT, and
  // a character outside the sixteen codes, such as lower-case t, '-' or '.', at any level. The
  // bases are then kept as they are, so two reads of four bases make 8 bytes instead of 4.
  for (const auto& c : cases) {
    const CompressedReadBlock block = compress_reads(c.reads, c.level);
    EXPECT_EQ(block.packed, 0) << c.level;
    EXPECT_EQ((metadata_word(block) >> 22) & 1, 0u);
    EXPECT_EQ(unzstd(block.sequences), c.reads[0].sequence + c.reads[1].sequence);
    EXPECT_EQ(block.sequences_size, 8u);
    EXPECT_EQ(decompress_block(block), c.reads) << c.level;
  }
  // Level 19 still packs every one of the sixteen codes.
  const std::vector<Read> all_codes = {{"x", "ACGTRYSWKMBDHVNU", std::string(16, 'I')}};
  const CompressedReadBlock block = compress_reads(all_codes, 19);
  EXPECT_EQ(block.packed, 1);
  // The sequence lists the codes in order from A=0 to U=15, so the packed bytes simply count
  // upwards. Reordering the code table would change this result and make existing packed blocks
  // decode to other bases.
  EXPECT_EQ(unzstd(block.sequences),
            bytes({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(decompress_block(block), all_codes);
}

TEST(BlockFormat, RoundTripsEdgeShapesAtEveryLevel) {
  const std::vector<std::vector<Read>> blocks = {
      {{"only", "ACGT", "!!!!"}},                                    // prefix = whole name
      {{"abc", "A", "I"}, {"xyz", "C", "J"}},                       // no shared prefix
      {{"r1", "", ""}, {"r2", "ACG", "III"}, {"r3", "", ""}},       // empty sequences
      {{"", "", ""}},                                               // empty everything
      {{"same", "NNNN", "####"}, {"same", "acgt", "$$$$"}},          // equal names, lower case
      {{"r 1 extra", "ACGTA", "IIIII"}, {"r 1", "T", "\x7f"}},      // prefix shorter than a name
  };
  // Levels 1 to 22 cover both storage forms, as packing stops after 19. Lower-case bases take the
  // unpacked path at the low levels too.
  for (int level = 1; level <= 22; ++level) {
    for (const auto& reads : blocks) EXPECT_EQ(round_trip(reads, level), reads) << level;
  }
  const CompressedReadBlock one = compress_reads(blocks[0], 3);
  EXPECT_EQ(one.name_prefix, "only");
  // With a single read the whole name becomes the prefix, so its tail has length 0 and the tail
  // section is an empty frame that still has to decompress.
  EXPECT_EQ(unzstd(one.name_lengths), bytes({0}));
  EXPECT_EQ(unzstd(one.name_tails), "");
  EXPECT_EQ(compress_reads(blocks[1], 3).name_prefix, "");
}

// The three ways of calling the encoder must give identical bytes, not merely blocks that decode
// alike, so that output does not depend on how reads were gathered or whether the parallel flag
// was set. The levels sit on both sides of the packing limit.
TEST(BlockFormat, ReadsByAddressOrInParallelEncodeLikeContiguousReads) {
  const std::vector<Read> reads = {{"r 1", "ACGT", "IIII"}, {"r 2", "NNA", "#$%"}, {"r 10", "", ""}};
  // By address, as the parallel engine gathers reads from several blocks.
  const std::vector<const Read*> gathered = {&reads[0], &reads[1], &reads[2]};
  for (int level : {1, 19, 22}) {
    std::ostringstream contiguous, by_address, in_parallel;
    tolp_internal::write_block_bytes(contiguous, compress_reads(reads, level));
    tolp_internal::write_block_bytes(by_address, compress_reads(gathered.data(), gathered.size(), level));
    tolp_internal::write_block_bytes(in_parallel,
                                     compress_reads(gathered.data(), gathered.size(), level, true));
    EXPECT_EQ(by_address.str(), contiguous.str()) << level;
    EXPECT_EQ(in_parallel.str(), contiguous.str()) << level;
  }
}

TEST(BlockFormat, EncoderRefusesBadInput) {
  const std::vector<Read> uneven = {{"a", "ACGT", "III"}};
  const Read one{"a", "A", "I"};
  EXPECT_EQ(error_of([&] { compress_reads(std::vector<Read>(), 3); }), "cannot compress an empty read block");
  EXPECT_EQ(error_of([&] { compress_reads(static_cast<const tolp::Read*>(nullptr), 1, 3); }), "cannot compress a null read block");
  // A null pointer with count 0 reports an empty block, whereas with count 1 it reports a null
  // one, so the count has to be tested before the pointer.
  EXPECT_EQ(error_of([&] { compress_reads(static_cast<const tolp::Read*>(nullptr), 0, 3); }), "cannot compress an empty read block");
  EXPECT_EQ(error_of([&] { compress_reads(uneven, 3); }), "read sequence and quality lengths differ");
  // The counterpart to the refusals: one valid read by pointer must pass, and "<no error>" is what
  // error_of returns when nothing is thrown.
  EXPECT_EQ(error_of([&] { compress_reads(&one, 1, 3); }), "<no error>");
}

TEST(BlockFormat, CheckedMultiplication) {
  EXPECT_EQ(tolp_internal::checked_mul_size_t(0, SIZE_MAX, "x"), 0u);
  EXPECT_EQ(tolp_internal::checked_mul_size_t(65535, 8, "x"), 524280u);
  // SIZE_MAX / 2 + 1 is half of the full range, so doubling it lands exactly one past SIZE_MAX and
  // would wrap to 0. This is the smallest overflow possible with a factor of 2, and the label must
  // appear in the message.
  EXPECT_EQ(error_of([] { tolp_internal::checked_mul_size_t(2, SIZE_MAX / 2 + 1, "widgets"); }),
            "TOLP size overflow: widgets");
}

TEST(BlockFormat, ReadThenWriteReproducesTheBytes) {
  // The first block needs two-byte values for both its count of 300 and its read length of 256;
  // the second is unpacked because of its lower-case bases. Parsing must keep enough of each
  // header to write the same bytes again.
  for (const auto& reads : {tolp_test::make_reads(300, 256, "sample:"),
                            std::vector<Read>{{"x", "acgt", "IIII"}}}) {
    const std::string original = tolp_test::block_bytes(compress_reads(reads, 5));
    const CompressedReadBlock copy = block_from(original);
    EXPECT_EQ(tolp_test::block_bytes(copy), original);
    EXPECT_EQ(decompress_block(copy), reads);
  }
}

TEST(FileHeader, EachDamageHasItsMessage) {
  const std::string good = tolp_test::file_header_bytes();
  // Returns an edited copy, so each case differs from the valid header in one byte and the cases
  // cannot affect each other.
  auto with = [&](size_t at, int value) {
    std::string h = good;
    h[at] = static_cast<char>(value);
    return h;
  };
  // Sets a flag byte and the byte order together. The flag message is expected, which fixes the
  // order of the two checks.
  std::string flag_and_endian = with(13, 1);
  flag_and_endian[14] = 1;
  const std::pair<std::string, std::string> cases[] = {
      {"", "failed to read TOLP header"},
      {good.substr(0, 15), "failed to read TOLP header"},
      {with(0, 'X'), "bad TOLP magic"},
      {with(3, 'p'), "bad TOLP magic"},
      {with(4, 1), "unsupported TOLP header flags"},
      {with(13, 0x80), "unsupported TOLP header flags"},
      {flag_and_endian, "unsupported TOLP header flags"},
      {with(14, 1), "big-endian TOLP files are not supported"},
      {with(15, 2), "unsupported TOLP version"},
      {with(15, 0), "unsupported TOLP version"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.first);
    EXPECT_EQ(error_of([&] { tolp_internal::read_file_header(in, 1); }), c.second) << c.first.size();
  }
  std::istringstream in(good);
  EXPECT_EQ(tolp_internal::read_file_header(in, 1), 0u);
  std::istringstream v2(with(15, 2));
  // The second argument is the highest version accepted: version 2 is refused with a limit of 1
  // and read with a limit of 2. The result is 0 for a version 1 header and 1 for version 2.
  EXPECT_EQ(tolp_internal::read_file_header(v2, 2), 1u);
}

TEST(ReadBlock, HeaderDamageHasItsMessage) {
  const std::string valid = tolp_test::block_bytes(compress_reads(tolp_test::make_reads(2), 3));
  // Writes the word low byte first, as metadata_word reads it.
  auto word = [](uint32_t w) {
    return bytes({static_cast<int>(w & 0xFF), static_cast<int>((w >> 8) & 0xFF),
                  static_cast<int>((w >> 16) & 0xFF), static_cast<int>(w >> 24)});
  };
  // The smallest header is 13 bytes, the word and nine one-byte values, so a cut at 12 loses part
  // of a value. Bits 23 and 31 are the two ends of the range above the packed bit that must be
  // zero. A read count of 65536 is one over the limit and needs a wider value to be expressed at
  // all.
  const std::pair<std::string, std::string> cases[] = {
      {valid.substr(0, 3), "short read while reading block meta"},
      {word(0x800000) + valid.substr(4), "unsupported TOLP block metadata flags"},
      {word(0x80000000) + valid.substr(4), "unsupported TOLP block metadata flags"},
      {valid.substr(0, 12), "short read while reading header value"},
      {word(0) + bytes({0, 0, 0, 0, 0, 0, 0, 0, 0}), "invalid TOLP block read count"},
      // Read count 65536 in a 4-byte value (width code 2).
      {word(2) + bytes({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "invalid TOLP block read count"},
      {valid.substr(0, valid.size() - 1), "short read while reading block payload"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { block_from(c.first); }), c.second);
    // Each case runs again on a stream that cannot seek, where the remaining length cannot be
    // found by seeking; the messages must not depend on that.
    tolp_test::UnseekableStream pipe(c.first);
    EXPECT_EQ(error_of([&] { tolp_internal::read_block(pipe); }), c.second);
  }
  // Bit 1 of the read count code is read as a width like any other code.
  const CompressedReadBlock wide = block_from(
      word(3) + bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Code 3 makes the count eight bytes wide, so the sixteen bytes are a count of 1 and eight
  // one-byte zeros. A narrower reading would shift every later value.
  EXPECT_EQ(wide.read_count, 1);
}

// A block whose header announces a section far beyond the data must fail
// on the missing bytes, not by trying to allocate what it announces.
TEST(ReadBlock, EnormousAnnouncedSectionsFailWithoutAllocating) {
  // Width code 3 for the prefix length (bits 6-7), value 2^62, 8 bytes follow.
  std::string damaged = bytes({0xC0, 0, 0, 0, 1, 0, 0}) + bytes({0, 0, 0, 0, 0, 0, 0, 0x40}) +
                        bytes({0, 0, 0, 0, 0}) + "12345678";
  EXPECT_EQ(error_of([&] { block_from(damaged); }), "short read while reading block payload");
  tolp_test::UnseekableStream pipe(damaged);
  EXPECT_EQ(error_of([&] { tolp_internal::read_block(pipe); }), "short read while reading block payload");

  // The same for the last section (qualities, bits 16-17), after valid ones.
  std::string late = bytes({0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 0, 0}) +
                     bytes({0, 0, 0, 0, 0, 0, 0, 0x7F}) + "x";
  // The top byte 0x7F makes the announced size 127 * 2^56, which is still positive as a signed
  // 64-bit number, with only one byte of data behind it.
  EXPECT_EQ(error_of([&] { block_from(late); }), "short read while reading block payload");
  tolp_test::UnseekableStream late_pipe(late);
  EXPECT_EQ(error_of([&] { tolp_internal::read_block(late_pipe); }),
            "short read while reading block payload");
}

TEST(ReadBlock, UnseekableStreamsReadWholeBlocks) {
  const auto reads = tolp_test::make_reads(3000, 600);
  const std::string data = tolp_test::block_bytes(compress_reads(reads, 1));
  // The reader must stop exactly at the end of the block, because it cannot step back on this
  // stream. Any byte read too far would be missing from "tail".
  tolp_test::UnseekableStream pipe(data + "tail");
  EXPECT_EQ(decompress_block(tolp_internal::read_block(pipe)), reads);
  std::string rest;
  std::getline(pipe, rest);
  EXPECT_EQ(rest, "tail");
}

// Block built field by field, for damage the encoder never produces.
struct RawBlock {
  // Must stay declared before block, whose initialiser reads it. The valid block has the prefix
  // "p", 2 tail bytes, 6 bases packed into 3 bytes, and 6 qualities; the damage cases are measured
  // against these numbers.
  std::vector<Read> reads = {{"pa", "ACGT", "IIII"}, {"pb", "GG", "!!"}};
  CompressedReadBlock block = compress_reads(reads, 3);
};

TEST(DecompressBlock, EachInconsistencyHasItsMessage) {
  using Damage = void (*)(CompressedReadBlock&);
  // Most cases make a frame disagree with the size derived for it: a count of 3 expects three name
  // lengths where two are stored, and the quality frames hold 5 or 7 bytes instead of 6. The
  // "payload size mismatch" cases instead contradict the sum of the lengths, such as 3 tail bytes
  // announced for lengths 1 and 1.
  const std::pair<Damage, std::string> cases[] = {
      {[](CompressedReadBlock& b) { b.read_count = 0; }, "invalid TOLP block read count"},
      {[](CompressedReadBlock& b) { b.read_count = 3; }, "zstd decompress failed or size mismatch"},
      {[](CompressedReadBlock& b) { b.name_length_code = 1; }, "zstd decompress failed or size mismatch"},
      {[](CompressedReadBlock& b) { b.seq_length_code = 3; }, "zstd decompress failed or size mismatch"},
      {[](CompressedReadBlock& b) { b.name_lengths[0] ^= 0xFF; },
       "zstd decompress failed or size mismatch"},
      {[](CompressedReadBlock& b) { b.name_lengths.pop_back(); },
       "zstd decompress failed or size mismatch"},
      {[](CompressedReadBlock& b) { b.qualities = tolp_test::zstd("IIII!"); },
       "zstd decompress failed or size mismatch"},
      {[](CompressedReadBlock& b) { b.qualities = tolp_test::zstd("IIII!!!"); },
       "zstd decompress failed or size mismatch"},
      {[](CompressedReadBlock& b) { b.sequences.clear(); }, "zstd decompress failed or size mismatch"},
      {[](CompressedReadBlock& b) { b.name_tails_size = 3; }, "names payload size mismatch"},
      {[](CompressedReadBlock& b) { b.sequences_size = 6; }, "sequence payload size mismatch"},
      {[](CompressedReadBlock& b) { b.packed = 0; }, "sequence payload size mismatch"},
      {[](CompressedReadBlock& b) {
         // Two eight-byte lengths fill the 16 bytes expected for two reads, so the frame itself is
         // accepted. The values are 2^64 - 1 and 2^57, and adding them must be caught as an
         // overflow rather than wrap to a small total.
         b.name_length_code = 3;
         b.name_lengths = tolp_test::zstd(std::string(8, '\xFF') + std::string(7, '\0') + '\x02');
       },
       "TOLP size overflow: total name tail bytes"},
      {[](CompressedReadBlock& b) {
         b.seq_length_code = 3;
         b.seq_lengths = tolp_test::zstd(std::string(8, '\xFF') + std::string(7, '\0') + '\x02');
       },
       "TOLP size overflow: total sequence bytes"},
  };
  for (const auto& c : cases) {
    // A fresh block for each case keeps one change from carrying over into the next.
    RawBlock raw;
    c.first(raw.block);
    EXPECT_EQ(error_of([&] { decompress_block(raw.block); }), c.second);
  }
}

// Sizes that agree with each other but not with the data: the decoder must
// not reserve the announced terabyte before finding out.
TEST(DecompressBlock, EnormousConsistentSizesFailWithoutAllocating) {
  const uint64_t huge = uint64_t{1} << 40;
  CompressedReadBlock block;
  block.read_count = 1;
  block.name_prefix = "r";
  block.name_lengths = tolp_test::zstd(bytes({0}));
  block.name_tails = tolp_test::zstd("");
  block.seq_length_code = 3;
  std::string length(8, '\0');
  // Stores the length low byte first; for 2^40 only byte 5 is set. It equals sequences_size, so
  // comparing the two sizes finds nothing wrong and only the frame, with its four bases, can.
  for (int i = 0; i < 8; ++i) length[i] = static_cast<char>(huge >> (8 * i));
  block.seq_lengths = tolp_test::zstd(length);
  block.sequences_size = huge;
  block.qualities = tolp_test::zstd("IIII");
  // A frame that states its size, and one that does not.
  for (const ByteVector& frame : {tolp_test::zstd("ACGT"), tolp_test::zstd_unsized("ACGT")}) {
    block.sequences = frame;
    EXPECT_EQ(error_of([&] { decompress_block(block); }), "zstd decompress failed or size mismatch");
  }
  // An unsized frame that holds more than its section announces.
  // (Sealed again after each change: the seal covers the section sizes.)
  CompressedReadBlock more = compress_reads(std::vector<Read>{{"r", "ACGT", "IIII"}}, 3);
  more.qualities = tolp_test::zstd_unsized("IIIII");
  tolp_internal::seal_block(more, false);
  EXPECT_EQ(error_of([&] { decompress_block(more); }), "zstd decompress failed or size mismatch");
  // The same kind of frame with the right four bytes must decode, which shows that a missing size
  // is no error in itself.
  more.qualities = tolp_test::zstd_unsized("IIII");
  tolp_internal::seal_block(more, false);
  EXPECT_EQ(decompress_block(more), (std::vector<Read>{{"r", "ACGT", "IIII"}}));
}

}  // namespace

namespace {

// Sections that compress beyond the decoder's trust bound (over 64 MiB at a
// ratio above 1024) still decode, through the growing buffer.
TEST(DecompressBlock, HighlyCompressibleLargeSectionsDecode) {
  std::vector<Read> reads(1100, Read("r", std::string(65536, 'A'), std::string(65536, 'I')));
  // A single different base at the very end makes a wrong last byte visible in otherwise uniform
  // data.
  reads.back().sequence.back() = 'C';
  const CompressedReadBlock block = compress_reads(reads, 1);
  const uint64_t qualities = 1100ull * 65536;
  // These two checks guard the premise: 1100 * 65536 is 72,089,600 bytes, above the 67,108,864 of
  // 64 MiB, and the frame must be over 1024 times smaller. If the compressor stopped reaching that
  // ratio, the test would stop here instead of passing without using the growing buffer.
  ASSERT_GT(qualities, uint64_t{64} << 20);
  ASSERT_GT(qualities, 1024u * block.qualities.size());
  EXPECT_EQ(decompress_block(block), reads);
}

}  // namespace
