// Block seals: readers that know only the first layout read sealed files
// unchanged, files without seals read as before, and in a sealed file every
// block is sealed, the last one marked, so that cuts, additions and changed
// prefixes are reported.
#include <gtest/gtest.h>

#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "container/block_format.h"
#include "container/block_seal.h"
#include "container/container_reader.h"
#include "container/container_writer.h"
#include "container/mem_store.h"
#include "core/errors.h"
#include "support/container_bytes.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::ByteVector;
using tolp_internal::CompressedReadBlock;
using tolp_internal::compress_reads;
using tolp_internal::decompress_block;
using tolp_internal::kBlockSealSize;
using tolp_test::error_of;

// ---- a reader that does exactly what the first layout says ----------------

uint64_t le(const std::string& data, size_t& at, size_t width) {
  // Running out of data is an error, so a cut file cannot pass as a smaller number. The position
  // moves past the bytes read; callers that must keep their place pass a copy.
  if (at + width > data.size()) throw std::runtime_error("layout reader: cut");
  uint64_t value = 0;
  // Lowest byte first: 2C 01 at width 2 gives 0x2C + (0x01 << 8) = 300. The cast to uint8_t keeps
  // a byte of 0x80 or more from being sign-extended.
  for (size_t i = 0; i < width; ++i) value |= uint64_t{static_cast<uint8_t>(data[at + i])} << (8 * i);
  at += width;
  return value;
}

// One-shot ZSTD_decompress into exactly the expected size.
std::string section(const std::string& data, size_t& at, uint64_t stored, uint64_t expected) {
  if (at + stored > data.size()) throw std::runtime_error("layout reader: cut");
  std::string out(expected, '\0');
  // ZSTD_decompress decodes frames that follow one another and steps over skippable frames without
  // output. That is why a name-length section with a seal behind its data still yields exactly the
  // expected size.
  const size_t got = ZSTD_decompress(&out[0], out.size(), data.data() + at, stored);
  if (ZSTD_isError(got) || got != expected) throw std::runtime_error("layout reader: section");
  at += stored;
  return out;
}

std::vector<Read> read_as_the_first_layout_says(const std::string& data) {
  if (data.compare(0, 4, "TOLP") != 0 || data.size() < 16 || data[15] != 1)
    throw std::runtime_error("layout reader: header");
  std::vector<Read> reads;
  size_t at = 16;
  while (at < data.size()) {
    const uint64_t word = le(data, at, 4);
    // Bits 0 to 17 hold nine 2-bit width codes for the numbers in v, 18 and 19 the name-length
    // width, 20 and 21 the sequence-length width, 22 the packed flag. A higher bit is refused, so
    // a seal cannot be announced in this word.
    if (word >> 23) throw std::runtime_error("layout reader: flags");
    uint64_t v[9];
    // A code c means 1 << c bytes, so 0 to 3 give 1, 2, 4 and 8. v[0] is the read count, v[1] and
    // v[2] the decompressed sizes of name tails and bases, v[3] the prefix length, v[4] to v[8]
    // the stored sizes of the five sections in file order.
    for (int k = 0; k < 9; ++k) v[k] = le(data, at, size_t{1} << ((word >> (2 * k)) & 3));
    const size_t name_width = size_t{1} << ((word >> 18) & 3);
    const size_t seq_width = size_t{1} << ((word >> 20) & 3);
    const bool packed = (word >> 22) & 1;
    const size_t n = v[0];
    // The prefix is stored as plain bytes, outside the zstd frames.
    const std::string prefix = data.substr(at, v[3]);
    at += v[3];
    const std::string name_lengths = section(data, at, v[4], n * name_width);
    const std::string tails = section(data, at, v[5], v[1]);
    const std::string seq_lengths = section(data, at, v[6], n * seq_width);
    const std::string bases = section(data, at, v[7], v[2]);
    // The decompressed size of the qualities is not stored: it is the sum of the sequence lengths,
    // one quality byte per base.
    uint64_t total = 0;
    for (size_t i = 0; i < n; ++i) {
      size_t p = i * seq_width;
      total += le(seq_lengths, p, seq_width);
    }
    const std::string qualities = section(data, at, v[8], total);
    // These positions run on across the reads of a block. Packed bases are not padded between
    // reads: after a first read of 3 bases, nibble is 3 and the second read starts in the low half
    // of byte 1.
    size_t tail_at = 0, base_at = 0, nibble = 0, quality_at = 0;
    for (size_t i = 0; i < n; ++i) {
      size_t p = i * name_width, q = i * seq_width;
      const size_t tail = le(name_lengths, p, name_width), length = le(seq_lengths, q, seq_width);
      Read read;
      read.name = prefix + tails.substr(tail_at, tail);
      tail_at += tail;
      for (size_t j = 0; j < length; ++j) {
        if (packed) {
          const uint8_t byte = static_cast<uint8_t>(bases[nibble / 2]);
          // The high half comes first: byte 0x1E gives entry 1, C, and then entry 14, N.
          read.sequence.push_back("ACGTRYSWKMBDHVNU"[nibble % 2 == 0 ? byte >> 4 : byte & 15]);
          ++nibble;
        } else {
          read.sequence.push_back(bases[base_at++]);
        }
      }
      read.quality = qualities.substr(quality_at, length);
      quality_at += length;
      reads.push_back(read);
    }
  }
  return reads;
}

// ---- fixtures ------------------------------------------------------------

// Three blocks of different shapes: packed with 1-byte lengths, one byte
// per base with 2-byte lengths, a single read.
struct ThreeBlocks {
  std::vector<Read> reads;
  std::vector<CompressedReadBlock> blocks;
  ThreeBlocks() {
    const std::vector<Read> first = tolp_test::make_reads(40, 30, "inst:1:");
    std::vector<Read> second = tolp_test::make_reads(12, 300, "inst:2:");
    // Lower-case n is not among the 16 letters that can be packed, so this one base makes the
    // whole block store a byte per base.
    second[5].sequence[7] = 'n';
    const std::vector<Read> third = {{"lone read", "ACGTNACGT", "IIIII####"}};
    // The cast makes second's pointer const like the other two; a braced list of differing pointer
    // types has no element type to deduce.
    for (const std::vector<Read>* part : {&first, static_cast<const std::vector<Read>*>(&second), &third}) {
      blocks.push_back(compress_reads(*part, 3));
      reads.insert(reads.end(), part->begin(), part->end());
    }
  }
};

// The block as a writer of the first layout stores it: no seal.
CompressedReadBlock without_seal(CompressedReadBlock block) {
  // The seal is the tail of the name-length section, so shortening the section to the seal's
  // offset removes it and nothing else.
  block.name_lengths.resize(tolp_internal::seal_offset(block.name_lengths));
  return block;
}

std::string unsealed_file(const std::vector<CompressedReadBlock>& blocks) {
  std::string out = tolp_test::file_header_bytes();
  for (const CompressedReadBlock& block : blocks) out += tolp_test::block_bytes(without_seal(block));
  return out;
}

std::vector<Read> read_whole(const std::string& data) {
  std::istringstream in(data);
  return tolp_internal::read_tolp(in);
}

std::string written_by_file_writer(const tolp_test::TempDir& dir, const std::string& name,
                                   std::vector<CompressedReadBlock> blocks) {
  const std::string path = dir.path(name);
  tolp_internal::ContainerFileWriter writer(path);
  for (CompressedReadBlock& block : blocks) writer.write_compressed_block(std::move(block));
  // Until close the writer cannot know which block is the last, so the path is read back only
  // after close and then commit.
  writer.close();
  writer.commit();
  return tolp_test::read_file(path);
}

// ---- tests -----------------------------------------------------------------

TEST(BlockSeal, ReadersOfTheFirstLayoutReadSealedFiles) {
  tolp_test::TempDir dir;
  // The three shapes take the layout reader through both its packed and its byte-per-base branch,
  // and through lengths of 1 and 2 bytes.
  ThreeBlocks file;
  const std::string bytes = written_by_file_writer(dir, "sealed.tolp", file.blocks);
  EXPECT_EQ(read_as_the_first_layout_says(bytes), file.reads);
  EXPECT_EQ(read_whole(bytes), file.reads);
  // The layout reader agrees with ours on blocks without seals too.
  EXPECT_EQ(read_as_the_first_layout_says(unsealed_file(file.blocks)), file.reads);
}

TEST(BlockSeal, TheSealHasTheDocumentedBytes) {
  CompressedReadBlock block = compress_reads(tolp_test::make_reads(5, 8, "doc:"), 3);
  for (const bool last : {false, true}) {
    // The block is already sealed on the second pass, so seal_block must replace the old seal; if
    // it added one behind, more than a single frame would precede the new seal and the frame check
    // below would fail.
    tolp_internal::seal_block(block, last);
    const ByteVector& section = block.name_lengths;
    ASSERT_GT(section.size(), kBlockSealSize);
    const size_t at = section.size() - kBlockSealSize;
    EXPECT_EQ(tolp_internal::seal_offset(section), at);
    // The frames before it are the name-length array of the first layout.
    EXPECT_EQ(ZSTD_findFrameCompressedSize(section.data(), at), at);
    const std::string seal(section.begin() + at, section.end());
    // The first four bytes are 0x184D2A5A, low byte first, one of the magic numbers zstd keeps for
    // skippable frames. The 12 counts what follows: SEAL (4), version, flags and two zero bytes
    // (4), CRC (4). With the 8 bytes of frame header the seal is 20 long.
    EXPECT_EQ(seal.substr(0, 16), tolp_test::bytes({0x5A, 0x2A, 0x4D, 0x18, 12, 0, 0, 0}) + "SEAL" +
                                      tolp_test::bytes({1, last ? 1 : 0, 0, 0}));
    // CRC-32 of seal bytes 8 to 15, the stored block header, the prefix.
    const ByteVector header = tolp_internal::generate_block_header(block);
    // Chained calls give the CRC of the three parts laid end to end, so their order matters. The
    // CRC field itself, from byte 16, is left out, but the header is generated after sealing
    // because its section size counts the seal.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(seal.data() + 8), 8);
    crc = crc32(crc, header.data(), static_cast<uInt>(header.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(block.name_prefix.data()),
                static_cast<uInt>(block.name_prefix.size()));
    size_t crc_at = 16;
    EXPECT_EQ(le(seal, crc_at, 4), crc);
    std::vector<Read> reads;
    EXPECT_EQ(tolp_internal::decompress_block_into(block, reads),
              last ? tolp_internal::SealMark::last_block : tolp_internal::SealMark::more_follow);
  }
}

// Damage to what the zstd frames do not cover, and to the seal itself.
TEST(BlockSeal, ChangedPrefixesHeadersAndSealsAreRefused) {
  using Damage = void (*)(CompressedReadBlock&);
  // size() - k is byte 20 - k of the seal: 20 is the first magic byte, 17 the last, 8 the version,
  // 7 the flags, and back() the end of the CRC. Turning 5A into 5B leaves a skippable magic,
  // turning 18 into 19 does not, hence the different messages. A line break also upsets the CRC,
  // yet it is the error expected, so it must be reported ahead of the checksum.
  const std::pair<Damage, std::string> cases[] = {
      {[](CompressedReadBlock& b) { b.name_prefix[1] = 'X'; }, "TOLP block checksum mismatch"},
      {[](CompressedReadBlock& b) { b.name_prefix[1] = '\n'; }, "TOLP name prefix holds a line break"},
      {[](CompressedReadBlock& b) { b.name_prefix[1] = '\r'; }, "TOLP name prefix holds a line break"},
      {[](CompressedReadBlock& b) { b.name_lengths.back() ^= 1; }, "TOLP block checksum mismatch"},
      {[](CompressedReadBlock& b) { b.name_lengths[b.name_lengths.size() - 7] |= 2; },
       "damaged TOLP block seal"},  // an unknown flag
      {[](CompressedReadBlock& b) { b.name_lengths[b.name_lengths.size() - 8] = 2; },
       "damaged TOLP block seal"},  // an unknown version
      {[](CompressedReadBlock& b) { b.name_lengths[b.name_lengths.size() - 20] ^= 1; },
       "damaged TOLP block seal"},  // another skippable frame
      {[](CompressedReadBlock& b) { b.name_lengths[b.name_lengths.size() - 17] ^= 1; },
       "zstd decompress failed or size mismatch"},  // not a frame at all
      {[](CompressedReadBlock& b) { b.name_lengths.push_back(0); },
       "damaged TOLP block seal"},  // a byte after it
      {[](CompressedReadBlock& b) {  // a second seal
         // Copied out first, because a vector must not be given a range of its own elements to
         // insert.
         const ByteVector seal(b.name_lengths.end() - kBlockSealSize, b.name_lengths.end());
         b.name_lengths.insert(b.name_lengths.end(), seal.begin(), seal.end());
       },
       "damaged TOLP block seal"},
  };
  for (const auto& c : cases) {
    CompressedReadBlock block = compress_reads(tolp_test::make_reads(4, 6, "name:"), 3);
    c.first(block);
    EXPECT_EQ(error_of([&] { decompress_block(block); }), c.second) << c.second;
  }
  // Without a seal only the line break is found.
  CompressedReadBlock old = without_seal(compress_reads(tolp_test::make_reads(4, 6, "name:"), 3));
  old.name_prefix[2] = '\n';
  EXPECT_EQ(error_of([&] { decompress_block(old); }), "TOLP name prefix holds a line break");
}

TEST(BlockSeal, LineBreaksInNamesStayOutOfThePrefix) {
  const std::vector<std::vector<Read>> cases = {
      {{"a\nb1", "A", "I"}, {"a\nb2", "C", "I"}},
      {{"cr\r", "A", "I"}},
      {{"\rx", "", ""}, {"\ry", "", ""}},
  };
  // The prefix is the start the names share, ended before the first line break. The first two
  // names share three characters, but only the a before the break is kept; a lone read shares its
  // whole name with itself, so the second case stops at cr.
  const std::string prefixes[] = {"a", "cr", ""};
  for (size_t i = 0; i < 3; ++i) {
    const CompressedReadBlock block = compress_reads(cases[i], 3);
    EXPECT_EQ(block.name_prefix, prefixes[i]);
    // The line break travels in the name tails instead, so the names still come back unchanged.
    EXPECT_EQ(decompress_block(block), cases[i]);
  }
}

// A file's blocks in order: what a reader makes of each sequence of marks.
TEST(BlockSeal, SealedFilesEndWithTheirLastBlock) {
  tolp_test::TempDir dir;
  ThreeBlocks file;
  const std::string cut = "TOLP file cut at a block boundary (its last block is missing)";
  const std::string after = "TOLP data after the last block of the file";
  const std::string mixed = "TOLP file mixes blocks with and without seals";
  enum Kind { more, last, none };
  // An empty error means the file must read cleanly. A case may use fewer kinds than there are
  // blocks; it then takes the first blocks of the fixture.
  const struct {
    std::vector<Kind> kinds;
    std::string error;
  } cases[] = {
      {{more, more, last}, ""},
      {{last}, ""},
      {{more, more, more}, cut},
      {{more}, cut},
      {{last, more, last}, after},
      {{more, last, last}, after},
      {{none, none, none}, ""},  // the first layout: nothing to check
      {{none, none}, ""},
      {{more, none, last}, mixed},
      {{none, more, last}, mixed},
      {{none, last}, mixed},
  };
  for (const auto& c : cases) {
    std::string bytes = tolp_test::file_header_bytes();
    std::vector<Read> expected;
    size_t offset = 0;
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      CompressedReadBlock block = file.blocks[i];
      if (c.kinds[i] == none)
        block = without_seal(block);
      else
        tolp_internal::seal_block(block, c.kinds[i] == last);
      bytes += tolp_test::block_bytes(block);
      expected.insert(expected.end(), file.reads.begin() + offset,
                      file.reads.begin() + offset + block.read_count);
      offset += block.read_count;
    }
    SCOPED_TRACE(c.error + " after " + std::to_string(c.kinds.size()) + " blocks");
    std::vector<Read> whole;
    EXPECT_EQ(error_of([&] { whole = read_whole(bytes); }), c.error.empty() ? "<no error>" : c.error);
    if (c.error.empty()) EXPECT_EQ(whole, expected);

    const std::string path = dir.path("marks.tolp");
    tolp_test::write_file(path, bytes);
    tolp_internal::ContainerFileReader reader(path);
    std::vector<Read> got, block;
    try {
      do {
        // Seven divides neither 40 nor 12, so the requests do not line up with the container
        // blocks. An empty result is the end of the file, and only there can a missing last block
        // be noticed.
        reader.read_block(block, 7);
        got.insert(got.end(), block.begin(), block.end());
      } while (!block.empty());
      EXPECT_TRUE(c.error.empty());
      EXPECT_EQ(got, expected);
    } catch (const tolp_internal::FormatError& e) {
      EXPECT_EQ(e.what(), c.error);
      EXPECT_EQ(e.path(), path);
      // Only the cut file counts as truncated input; the other two errors must not be of that
      // subclass. dynamic_cast on a pointer gives null instead of throwing.
      EXPECT_EQ(dynamic_cast<const tolp_internal::TruncatedInputError*>(&e) != nullptr, c.error == cut);
    }
  }
}

// Blocks taken from one container and written to another keep their bytes
// (the writer stamps the last mark again); blocks of a file without seals
// are sealed on the way.
TEST(BlockSeal, CopiedBlocksKeepTheirBytes) {
  tolp_test::TempDir dir;
  ThreeBlocks file;
  const std::string original = written_by_file_writer(dir, "original.tolp", file.blocks);
  auto blocks_of = [](const std::string& data) {
    std::istringstream in(data);
    // The file header must be consumed first, or read_block would take its bytes for a block.
    tolp_internal::read_file_header(in, 1);
    std::vector<CompressedReadBlock> blocks;
    while (in.peek() != EOF) blocks.push_back(tolp_internal::read_block(in));
    return blocks;
  };
  EXPECT_EQ(written_by_file_writer(dir, "copy.tolp", blocks_of(original)), original);

  tolp_internal::MemStore store;
  {
    tolp_internal::MemKeyWriter to_mem("copy.mem", store);
    for (CompressedReadBlock& block : blocks_of(original)) to_mem.write_compressed_block(std::move(block));
  }
  tolp_internal::MemKeyReader from_mem(store, "copy.mem");
  std::vector<Read> got;
  // One request for more than the 40 + 12 + 1 = 53 reads must gather all three blocks.
  from_mem.read_block(got, 1000);
  EXPECT_EQ(got, file.reads);
  EXPECT_EQ(written_by_file_writer(dir, "from_mem.tolp", store.at("copy.mem")), original);

  // The result equals the file that was sealed from the start, so a seal must depend only on its
  // block and on whether that block is the last.
  EXPECT_EQ(written_by_file_writer(dir, "resealed.tolp", blocks_of(unsealed_file(file.blocks))),
            original);
}

}  // namespace
