#include "container/block_format.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

#include "container/block_seal.h"
#include "core/errors.h"
#include "core/reused_string.h"

namespace tolp_internal {

namespace {

constexpr char kBaseAlphabet[] = "ACGTRYSWKMBDHVNU";
constexpr uint32_t kKnownWordBits = 0x7FFFFF;  // bits 0 to 22
constexpr uint32_t kPackedBit = 1u << 22;
constexpr size_t kHeaderValues = 9;

// Nibble code of each byte, or -1 for bytes that cannot be packed.
struct BaseCodes {
  int8_t code[256];
  BaseCodes() {
    std::fill(std::begin(code), std::end(code), int8_t{-1});
    for (int i = 0; i < 16; ++i) code[static_cast<uint8_t>(kBaseAlphabet[i])] = static_cast<int8_t>(i);
  }
};
const BaseCodes kBaseCodes;

[[noreturn]] void overflow(const char* what) {
  throw FormatError(std::string("TOLP size overflow: ") + what);
}

uint64_t checked_add(uint64_t a, uint64_t b, const char* what) {
  if (b > std::numeric_limits<uint64_t>::max() - a) overflow(what);
  return a + b;
}

uint8_t width_code(uint64_t value) {
  if (value <= 0xFF) return 0;
  if (value <= 0xFFFF) return 1;
  if (value <= 0xFFFFFFFFull) return 2;
  return 3;
}

// Bytes of a width code; codes above 2 mean 8 bytes.
size_t code_width(unsigned code) { return code >= 3 ? 8 : size_t{1} << code; }

void store_le(uint8_t* out, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t load_le(const uint8_t* in, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return value;
}

uint64_t half_rounded_up(uint64_t n) { return n / 2 + n % 2; }

// memcpy that accepts the null pointers of empty buffers.
void copy_bytes(uint8_t* to, const char* from, size_t size) {
  if (size > 0) std::memcpy(to, from, size);
}

// ---- reading from a stream ----------------------------------------------

// Bytes between the stream's position and its end, when the stream can
// tell (files and string streams); nothing for pipes and the like.
std::optional<uint64_t> bytes_left(std::istream& in) {
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr) return std::nullopt;
  const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
  if (here == std::streampos(-1)) return std::nullopt;
  const std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
  buffer->pubseekpos(here, std::ios::in);
  if (end == std::streampos(-1) || end < here) return std::nullopt;
  return static_cast<uint64_t>(end - here);
}

bool read_exactly(std::istream& in, void* out, size_t size) {
  if (size == 0) return true;
  in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
  return static_cast<size_t>(in.gcount()) == size && !in.fail();
}

// Reads one payload field of `size` bytes. With a known remainder the size
// is tested before the single allocation; otherwise the field grows in
// bounded steps, so that memory follows the bytes that actually arrive.
template <typename Bytes>
void read_payload(std::istream& in, uint64_t size, std::optional<uint64_t>& left, Bytes& out) {
  static const char* const kShort = "short read while reading block payload";
  out.clear();
  if (size == 0) return;
  if (left) {
    if (size > *left) throw TruncatedInputError(kShort);
    out.resize(static_cast<size_t>(size));
    if (!read_exactly(in, &out[0], out.size())) throw TruncatedInputError(kShort);
    *left -= size;
    return;
  }
  constexpr uint64_t kStep = uint64_t{1} << 20;
  uint64_t done = 0;
  while (done < size) {
    const size_t step = static_cast<size_t>(std::min(kStep, size - done));
    out.resize(static_cast<size_t>(done) + step);
    if (!read_exactly(in, &out[static_cast<size_t>(done)], step)) throw TruncatedInputError(kShort);
    done += step;
  }
}

// ---- Zstandard sections ---------------------------------------------------

struct CCtxFree {
  void operator()(ZSTD_CCtx* context) const { ZSTD_freeCCtx(context); }
};
using CompressionContext = std::unique_ptr<ZSTD_CCtx, CCtxFree>;

size_t library_checked(size_t code) {
  if (ZSTD_isError(code)) throw std::runtime_error(ZSTD_getErrorName(code));
  return code;
}

// Every section frame carries zstd's checksum of its content: a standard
// frame that any decoder reads, and one whose damage the decoder reports
// instead of handing out changed reads.
CompressionContext checksumming_context(int level) {
  CompressionContext context(ZSTD_createCCtx());
  if (!context) throw std::runtime_error("ZSTD_createCCtx failed");
  library_checked(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, level));
  library_checked(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1));
  return context;
}

// One frame of `data`; the context keeps its parameters from frame to frame.
// The frame is made in uninitialised room for the worst case and copied out
// at its size, so no more than the frame itself is ever zeroed or copied.
ByteVector compress_section(ZSTD_CCtx* context, const ByteVector& data) {
  const size_t bound = ZSTD_compressBound(data.size());
  std::unique_ptr<uint8_t[]> room(new uint8_t[bound]);
  const size_t size =
      library_checked(ZSTD_compress2(context, room.get(), bound, data.data(), data.size()));
  return ByteVector(room.get(), room.get() + size);
}

struct DCtxFree {
  void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};
using DecompressionContext = std::unique_ptr<ZSTD_DCtx, DCtxFree>;

[[noreturn]] void section_mismatch() { throw FormatError(kSectionDecodeFailed); }

// Sizes that one allocation may take on trust: a damaged frame cannot make
// the decoder reserve more than this before producing real output.
constexpr uint64_t kEagerBytes = uint64_t{64} << 20;
constexpr uint64_t kEagerRatio = 1024;
// First buffer of the growing path, which only claims beyond those meet.
constexpr uint64_t kStreamStartBytes = uint64_t{1} << 20;

// The first `size` bytes of a stored section.
struct Frames {
  const uint8_t* data;
  size_t size;
};

Frames frames_of(const ByteVector& section, size_t size = std::numeric_limits<size_t>::max()) {
  return {section.data(), std::min(size, section.size())};
}

// Decodes `frame` into exactly `expected` bytes, or throws. Both decoding
// paths verify the content checksum of a frame that carries one (the
// library does unless told otherwise), so damage inside a section is an
// error; frames without a checksum, as older containers hold, decode as
// before.
ByteVector decompress_section(ZSTD_DCtx* context, Frames frame, uint64_t expected) {
  if (expected > std::numeric_limits<size_t>::max()) section_mismatch();
  // A single frame that states its size settles the question before any
  // allocation; sections of several frames are decoded to find out.
  if (ZSTD_findFrameCompressedSize(frame.data, frame.size) == frame.size) {
    const unsigned long long stated = ZSTD_getFrameContentSize(frame.data, frame.size);
    if (stated == ZSTD_CONTENTSIZE_ERROR) section_mismatch();
    if (stated != ZSTD_CONTENTSIZE_UNKNOWN && stated != expected) section_mismatch();
  }
  ByteVector out;
  const uint64_t eager = std::max(kEagerBytes, static_cast<uint64_t>(frame.size) * kEagerRatio);
  if (expected <= eager) {
    out.resize(static_cast<size_t>(expected));
    const size_t got = ZSTD_decompressDCtx(context, out.data(), out.size(), frame.data, frame.size);
    if (ZSTD_isError(got) || got != expected) section_mismatch();
    return out;
  }
  // A claim beyond the eager bound: let the buffer grow with the output.
  if (ZSTD_isError(ZSTD_DCtx_reset(context, ZSTD_reset_session_only))) section_mismatch();
  out.resize(static_cast<size_t>(std::min(expected, kStreamStartBytes)));
  ZSTD_inBuffer input{frame.data, frame.size, 0};
  size_t produced = 0;
  size_t hint = 1;
  while (input.pos < input.size || hint != 0) {
    if (produced == out.size()) {
      if (out.size() == expected) section_mismatch();  // more output than announced
      out.resize(static_cast<size_t>(std::min<uint64_t>(expected, uint64_t{out.size()} * 2)));
    }
    ZSTD_outBuffer output{out.data(), out.size(), produced};
    const size_t before_in = input.pos;
    hint = ZSTD_decompressStream(context, &output, &input);
    if (ZSTD_isError(hint)) section_mismatch();
    const bool progress = output.pos != produced || input.pos != before_in;
    produced = output.pos;
    if (!progress && input.pos == input.size) section_mismatch();  // frame cut short
  }
  if (produced != expected) section_mismatch();
  return out;
}

}  // namespace

size_t checked_mul_size_t(size_t a, size_t b, const char* what) {
  if (a != 0 && b > std::numeric_limits<size_t>::max() / a) overflow(what);
  return a * b;
}

bool is_big_endian() {
  const uint16_t probe = 1;
  uint8_t first;
  std::memcpy(&first, &probe, 1);
  return first == 0;
}

ByteVector do_zstd_compress(const ByteVector& data, int level) {
  return compress_section(checksumming_context(level).get(), data);
}

namespace {

// `read_at(i)` is read i of the block, wherever the reads are kept;
// `missing` says the caller passed no reads at all.
template <typename ReadAt>
CompressedReadBlock compress_reads_at(ReadAt read_at, size_t n, int level, bool missing,
                                      bool parallel) {
  if (n == 0) throw std::runtime_error("cannot compress an empty read block");
  if (n > MAX_BLOCKSIZE) throw std::runtime_error("block size > MAX_BLOCKSIZE");
  if (missing) throw std::runtime_error("cannot compress a null read block");

  std::string prefix = read_at(0).name;
  bool packable = level <= 19;
  uint64_t name_bytes = 0, sequence_bytes = 0;
  size_t longest_name = 0, longest_sequence = 0;
  for (size_t i = 0; i < n; ++i) {
    const tolp::Read& read = read_at(i);
    if (read.sequence.size() != read.quality.size())
      throw std::runtime_error("read sequence and quality lengths differ");
    name_bytes = checked_add(name_bytes, read.name.size(), "total read name bytes");
    sequence_bytes = checked_add(sequence_bytes, read.sequence.size(), "total read sequence bytes");
    const size_t shared = std::mismatch(prefix.begin(), prefix.end(), read.name.begin(),
                                        read.name.begin() + std::min(prefix.size(), read.name.size()))
                              .first -
                          prefix.begin();
    prefix.resize(shared);
    if (packable) {
      for (const char base : read.sequence) {
        if (kBaseCodes.code[static_cast<uint8_t>(base)] < 0) {
          packable = false;
          break;
        }
      }
    }
    longest_name = std::max(longest_name, read.name.size());
    longest_sequence = std::max(longest_sequence, read.sequence.size());
  }

  const size_t line_break = prefix.find_first_of("\r\n");
  if (line_break != std::string::npos) prefix.resize(line_break);
  const size_t p = prefix.size();
  const uint8_t name_code = width_code(longest_name - p);
  const uint8_t seq_code = width_code(longest_sequence);
  const size_t name_width = code_width(name_code), seq_width = code_width(seq_code);
  if (checked_mul_size_t(n, p, "shared name prefix bytes") > name_bytes)
    throw std::runtime_error("TOLP internal name prefix size mismatch");

  ByteVector name_lengths(n * name_width), name_tails(static_cast<size_t>(name_bytes - n * p));
  ByteVector seq_lengths(n * seq_width);
  ByteVector sequences(static_cast<size_t>(packable ? half_rounded_up(sequence_bytes) : sequence_bytes));
  ByteVector qualities(static_cast<size_t>(sequence_bytes));
  size_t tail_at = 0, seq_at = 0, qual_at = 0;
  uint64_t nibble = 0;
  for (size_t i = 0; i < n; ++i) {
    const tolp::Read& read = read_at(i);
    const size_t tail = read.name.size() - p;
    store_le(&name_lengths[i * name_width], tail, name_width);
    copy_bytes(name_tails.data() + tail_at, read.name.data() + p, tail);
    tail_at += tail;
    const size_t length = read.sequence.size();
    store_le(&seq_lengths[i * seq_width], length, seq_width);
    if (packable) {
      for (const char base : read.sequence) {
        const uint8_t code = static_cast<uint8_t>(kBaseCodes.code[static_cast<uint8_t>(base)]);
        uint8_t& byte = sequences[nibble / 2];
        byte = (nibble % 2 == 0) ? static_cast<uint8_t>(code << 4) : static_cast<uint8_t>(byte | code);
        ++nibble;
      }
    } else {
      copy_bytes(sequences.data() + seq_at, read.sequence.data(), length);
      seq_at += length;
    }
    copy_bytes(qualities.data() + qual_at, read.quality.data(), length);
    qual_at += length;
  }

  CompressedReadBlock block;
  block.name_prefix = std::move(prefix);
  // The sections are independent frames, made the same way whichever
  // thread makes them: qualities, sequences and the rest at once when the
  // caller allows it. Isolated, so that a waiting thread runs only these.
  const auto names_and_lengths = [&] {
    const CompressionContext context = checksumming_context(level);
    block.name_lengths = compress_section(context.get(), name_lengths);
    block.name_tails = compress_section(context.get(), name_tails);
    block.seq_lengths = compress_section(context.get(), seq_lengths);
  };
  const auto bases = [&] {
    block.sequences = compress_section(checksumming_context(level).get(), sequences);
  };
  const auto scores = [&] {
    block.qualities = compress_section(checksumming_context(level).get(), qualities);
  };
  if (parallel) {
    tbb::this_task_arena::isolate([&] { tbb::parallel_invoke(scores, bases, names_and_lengths); });
  } else {
    names_and_lengths();
    bases();
    scores();
  }
  block.name_tails_size = name_tails.size();
  block.sequences_size = sequences.size();
  block.read_count = static_cast<uint16_t>(n);
  block.name_length_code = name_code;
  block.seq_length_code = seq_code;
  block.packed = packable ? 1 : 0;
  seal_block(block, false);
  return block;
}

}  // namespace

CompressedReadBlock compress_reads(const tolp::Read* reads, size_t n, int level) {
  return compress_reads_at([reads](size_t i) -> const tolp::Read& { return reads[i]; }, n, level,
                           reads == nullptr, false);
}

CompressedReadBlock compress_reads(const tolp::Read* const* reads, size_t n, int level,
                                   bool parallel) {
  return compress_reads_at([reads](size_t i) -> const tolp::Read& { return *reads[i]; }, n, level,
                           reads == nullptr, parallel);
}

CompressedReadBlock compress_reads(const std::vector<tolp::Read>& reads, int level) {
  return compress_reads(reads.data(), reads.size(), level);
}

ByteVector generate_block_header(const CompressedReadBlock& block) {
  const uint64_t values[kHeaderValues] = {
      block.read_count,          block.name_tails_size,     block.sequences_size,
      block.name_prefix.size(),  block.name_lengths.size(), block.name_tails.size(),
      block.seq_lengths.size(),  block.sequences.size(),    block.qualities.size()};
  uint32_t word = 0;
  size_t size = 4;
  for (size_t k = 0; k < kHeaderValues; ++k) {
    const uint8_t code = width_code(values[k]);
    word |= static_cast<uint32_t>(code) << (2 * k);
    size += code_width(code);
  }
  word |= static_cast<uint32_t>(block.name_length_code & 3) << 18;
  word |= static_cast<uint32_t>(block.seq_length_code & 3) << 20;
  word |= static_cast<uint32_t>(block.packed ? 1 : 0) << 22;

  ByteVector header(size);
  store_le(header.data(), word, 4);
  size_t at = 4;
  for (size_t k = 0; k < kHeaderValues; ++k) {
    const size_t width = code_width((word >> (2 * k)) & 3);
    store_le(&header[at], values[k], width);
    at += width;
  }
  return header;
}

std::array<uint8_t, TOLP_FILE_HEADER_SIZE> generate_file_header() {
  std::array<uint8_t, TOLP_FILE_HEADER_SIZE> header{};
  std::memcpy(header.data(), "TOLP", 4);
  header[14] = is_big_endian() ? 1 : 0;
  header[15] = 1;
  return header;
}

void write_block_bytes(std::ostream& out, const CompressedReadBlock& block) {
  for_each_stored_piece(block, [&out](const char* data, size_t size) {
    out.write(data, static_cast<std::streamsize>(size));
  });
}

unsigned read_file_header(std::istream& in, unsigned max_version) {
  uint8_t header[TOLP_FILE_HEADER_SIZE];
  if (!read_exactly(in, header, sizeof header)) throw TruncatedInputError("failed to read TOLP header");
  if (std::memcmp(header, "TOLP", 4) != 0) throw FormatError("bad TOLP magic");
  for (size_t i = 4; i < 14; ++i)
    if (header[i] != 0) throw FormatError("unsupported TOLP header flags");
  if (header[14] != 0) throw FormatError("big-endian TOLP files are not supported");
  const uint8_t version_index = static_cast<uint8_t>(header[15] - 1);
  if (version_index >= max_version) throw FormatError("unsupported TOLP version");
  return version_index;
}

CompressedReadBlock read_block(std::istream& in) {
  uint8_t word_bytes[4];
  if (!read_exactly(in, word_bytes, 4)) throw TruncatedInputError("short read while reading block meta");
  const uint32_t word = static_cast<uint32_t>(load_le(word_bytes, 4));
  if (word > kKnownWordBits) throw FormatError("unsupported TOLP block metadata flags");

  uint64_t values[kHeaderValues];
  for (size_t k = 0; k < kHeaderValues; ++k) {
    uint8_t bytes[8];
    const size_t width = code_width((word >> (2 * k)) & 3);
    if (!read_exactly(in, bytes, width))
      throw TruncatedInputError("short read while reading header value");
    values[k] = load_le(bytes, width);
  }
  if (values[0] == 0 || values[0] > MAX_BLOCKSIZE)
    throw FormatError("invalid TOLP block read count");

  CompressedReadBlock block;
  block.read_count = static_cast<uint16_t>(values[0]);
  block.name_tails_size = values[1];
  block.sequences_size = values[2];
  block.name_length_code = static_cast<uint8_t>((word >> 18) & 3);
  block.seq_length_code = static_cast<uint8_t>((word >> 20) & 3);
  block.packed = (word & kPackedBit) ? 1 : 0;

  std::optional<uint64_t> left = bytes_left(in);
  read_payload(in, values[3], left, block.name_prefix);
  read_payload(in, values[4], left, block.name_lengths);
  read_payload(in, values[5], left, block.name_tails);
  read_payload(in, values[6], left, block.seq_lengths);
  read_payload(in, values[7], left, block.sequences);
  read_payload(in, values[8], left, block.qualities);
  return block;
}

std::vector<tolp::Read> decompress_block(const CompressedReadBlock& block) {
  std::vector<tolp::Read> reads;
  decompress_block_into(block, reads);
  return reads;
}

SealMark decompress_block_into(const CompressedReadBlock& block, std::vector<tolp::Read>& reads) {
  const size_t n = block.read_count;
  if (n == 0) throw FormatError("invalid TOLP block read count");
  const size_t name_width = code_width(block.name_length_code);
  const size_t seq_width = code_width(block.seq_length_code);
  const size_t name_array = checked_mul_size_t(name_width, n, "name length array bytes");
  const size_t seq_array = checked_mul_size_t(seq_width, n, "sequence length array bytes");

  // The seal is the last frame of the first section; the rest decodes as
  // in a block without one.
  const size_t seal_at = seal_offset(block.name_lengths);

  DecompressionContext context(ZSTD_createDCtx());
  if (!context) throw std::runtime_error("ZSTD_createDCtx failed");
  const ByteVector name_lengths =
      decompress_section(context.get(), frames_of(block.name_lengths, seal_at), name_array);
  const ByteVector seq_lengths = decompress_section(context.get(), frames_of(block.seq_lengths), seq_array);

  uint64_t tail_total = 0, sequence_total = 0;
  for (size_t i = 0; i < n; ++i) {
    tail_total = checked_add(tail_total, load_le(&name_lengths[i * name_width], name_width),
                             "total name tail bytes");
    sequence_total = checked_add(sequence_total, load_le(&seq_lengths[i * seq_width], seq_width),
                                 "total sequence bytes");
  }
  if (tail_total != block.name_tails_size) throw FormatError("names payload size mismatch");
  const bool packed = block.packed != 0;
  if ((packed ? half_rounded_up(sequence_total) : sequence_total) != block.sequences_size)
    throw FormatError("sequence payload size mismatch");

  const ByteVector tails =
      decompress_section(context.get(), frames_of(block.name_tails), block.name_tails_size);
  const ByteVector sequences =
      decompress_section(context.get(), frames_of(block.sequences), block.sequences_size);
  const ByteVector qualities =
      decompress_section(context.get(), frames_of(block.qualities), sequence_total);

  // Reads already in `reads` are overwritten, so their strings keep their
  // capacity from block to block.
  reads.resize(n);
  const size_t prefix = block.name_prefix.size();
  uint64_t tail_at = 0, seq_at = 0, qual_at = 0, nibble = 0;
  for (size_t i = 0; i < n; ++i) {
    tolp::Read& read = reads[i];
    const uint64_t tail = load_le(&name_lengths[i * name_width], name_width);
    if (tail > std::numeric_limits<size_t>::max() - prefix) overflow("read name length");
    if (tail > tails.size() - tail_at) throw FormatError("name payload bounds check failed");
    release_excess_capacity(read.name, prefix + static_cast<size_t>(tail));
    read.name.assign(block.name_prefix);
    read.name.append(reinterpret_cast<const char*>(tails.data() + tail_at), static_cast<size_t>(tail));
    tail_at += tail;

    const uint64_t length = load_le(&seq_lengths[i * seq_width], seq_width);
    if (packed) {
      if (length > 2 * static_cast<uint64_t>(sequences.size()) - nibble)
        throw FormatError("sequence payload bounds check failed");
      release_excess_capacity(read.sequence, static_cast<size_t>(length));
      read.sequence.resize(static_cast<size_t>(length));
      for (size_t j = 0; j < length; ++j, ++nibble) {
        const uint8_t byte = sequences[static_cast<size_t>(nibble / 2)];
        read.sequence[j] = kBaseAlphabet[(nibble % 2 == 0) ? (byte >> 4) : (byte & 0x0F)];
      }
    } else {
      if (length > sequences.size() - seq_at)
        throw FormatError("sequence payload bounds check failed");
      assign_reused(read.sequence, reinterpret_cast<const char*>(sequences.data() + seq_at),
                    static_cast<size_t>(length));
      seq_at += length;
    }
    if (length > qualities.size() - qual_at)
      throw FormatError("quality payload bounds check failed");
    assign_reused(read.quality, reinterpret_cast<const char*>(qualities.data() + qual_at),
                  static_cast<size_t>(length));
    qual_at += length;
  }
  const uint64_t seq_consumed = packed ? half_rounded_up(nibble) : seq_at;
  if (tail_at != tails.size() || seq_consumed != sequences.size() || qual_at != qualities.size())
    throw FormatError("TOLP payload reconstruction consumed unexpected byte count");
  // Tested after the sizes and sections, whose own faults keep their
  // messages. A prefix is stored raw, so these are its only tests: a line
  // break would let a renamed read break its FASTQ record, and the seal
  // covers every other change.
  if (block.name_prefix.find_first_of("\r\n") != std::string::npos)
    throw FormatError("TOLP name prefix holds a line break");
  return verified_seal(block, seal_at);
}

}  // namespace tolp_internal
