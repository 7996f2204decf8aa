// The .tolp block container: a 16-byte file header followed by
// self-contained blocks of 1 to 65535 reads, each block a small header and
// six fields (name prefix plus five Zstandard sections; the first ends in
// the block's seal, container/block_seal.h). One block layout serves .tolp
// files and the in-memory .mem store alike, so an encoded block can move
// between them without being decoded.
#ifndef TOLP_CONTAINER_BLOCK_FORMAT_H
#define TOLP_CONTAINER_BLOCK_FORMAT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "core/read.h"

namespace tolp_internal {

using ByteVector = std::vector<uint8_t>;

// Most reads one block may hold (the read count is at most 16 bits wide).
constexpr size_t MAX_BLOCKSIZE = 65535;

// Size of the file header that starts every .tolp file.
constexpr size_t TOLP_FILE_HEADER_SIZE = 16;

// What a section that does not decode to its announced size reports.
constexpr char kSectionDecodeFailed[] = "zstd decompress failed or size mismatch";

// The seal a block carries (container/block_seal.h): none in files of the
// first layout, else whether the block is the last of its file.
enum class SealMark : uint8_t { absent, more_follow, last_block };

// One encoded block. It carries everything its header needs, so the header
// is regenerated at every write and blocks copy between containers as is;
// only the seal is stamped again for the block's place in the file.
// Movable; the writers take it by rvalue and leave it empty.
struct CompressedReadBlock {
  std::string name_prefix;   // bytes shared by the start of every name
  ByteVector name_lengths;   // frame: per read, name length minus the prefix; then the seal
  ByteVector name_tails;     // frame: the names after the prefix, concatenated
  ByteVector seq_lengths;    // frame: per read, sequence length
  ByteVector sequences;      // frame: bases, packed 4 bits each or 1 byte each
  ByteVector qualities;      // frame: qualities, concatenated
  uint64_t name_tails_size = 0;  // decoded size of name_tails
  uint64_t sequences_size = 0;   // decoded size of sequences
  uint16_t read_count = 0;       // 1 to 65535
  uint8_t name_length_code = 0;  // width code of the name_lengths elements
  uint8_t seq_length_code = 0;   // width code of the seq_lengths elements
  uint8_t packed = 0;            // 1: sequences packed two bases per byte
};

// Encodes `n` contiguous reads (1 to MAX_BLOCKSIZE) at Zstandard `level`.
// The block is sealed, not marked last (a file writer marks its last one).
// The name prefix stops before the first line break of the shared bytes,
// so that a decoder can refuse any prefix holding one.
CompressedReadBlock compress_reads(const tolp::Read* reads, size_t n, int level);
// The same block from reads kept anywhere, by address. With `parallel` its
// sections are compressed on oneTBB's threads; the bytes are the same.
CompressedReadBlock compress_reads(const tolp::Read* const* reads, size_t n, int level,
                                   bool parallel = false);
CompressedReadBlock compress_reads(const std::vector<tolp::Read>& reads, int level);

// One-shot Zstandard frame of `data`, with the checksum of its content
// that decoders verify. A library error throws its name.
ByteVector do_zstd_compress(const ByteVector& data, int level);

// The metadata word and the nine header values of `block`, little-endian,
// each value in the smallest width that holds it.
ByteVector generate_block_header(const CompressedReadBlock& block);

// "TOLP", ten zero flag bytes, the byte-order marker and version 1.
std::array<uint8_t, TOLP_FILE_HEADER_SIZE> generate_file_header();

bool is_big_endian();

// The decoding functions below throw a TruncatedInputError when the bytes
// end too early and a FormatError for any other damage (core/errors.h),
// without a path: the reader that knows the file names it.

// Reads and tests a file header; returns its version minus one.
unsigned read_file_header(std::istream& in, unsigned max_version);

// Reads the block at the stream's position. The caller tests for the end of
// the data first. A size announced by a damaged header is checked against
// the bytes the stream can still deliver before anything is allocated.
CompressedReadBlock read_block(std::istream& in);

// Decodes a block into its reads, validating every size on the way, then
// its seal when it has one; a name prefix holding '\n' or '\r' is refused
// in every block, sealed or not.
std::vector<tolp::Read> decompress_block(const CompressedReadBlock& block);
// The same into `reads`, whose elements are overwritten in place (their
// strings keep their capacity); on a failure `reads` holds no valid block.
// Returns the block's seal mark, for the file reader's end rules.
SealMark decompress_block_into(const CompressedReadBlock& block, std::vector<tolp::Read>& reads);

// a * b, or a FormatError "TOLP size overflow: " + what when it does not fit.
size_t checked_mul_size_t(size_t a, size_t b, const char* what);

// Hands the stored bytes of `block` to put(data, size), piece by piece:
// its header, then its six fields in order (empty pieces are skipped).
template <typename Put>
void for_each_stored_piece(const CompressedReadBlock& block, Put&& put) {
  const ByteVector header = generate_block_header(block);
  auto piece = [&put](const void* data, size_t size) {
    if (size > 0) put(static_cast<const char*>(data), size);
  };
  piece(header.data(), header.size());
  piece(block.name_prefix.data(), block.name_prefix.size());
  piece(block.name_lengths.data(), block.name_lengths.size());
  piece(block.name_tails.data(), block.name_tails.size());
  piece(block.seq_lengths.data(), block.seq_lengths.size());
  piece(block.sequences.data(), block.sequences.size());
  piece(block.qualities.data(), block.qualities.size());
}

// Writes the stored bytes of `block` (for_each_stored_piece). The stream's
// state tells the caller whether it worked.
void write_block_bytes(std::ostream& out, const CompressedReadBlock& block);

}  // namespace tolp_internal

#endif
