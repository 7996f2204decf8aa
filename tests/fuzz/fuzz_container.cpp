// Fuzz target for the block container decoder: the input is a whole .tolp
// file in memory. Besides surviving any input without a crash, a leak or an
// oversized allocation, the decoder must
//  - fail only with one of its own messages,
//  - reach the same result from a seekable and from an unseekable stream,
//  - read back every block it accepted from the bytes it would write for it,
//  - give reads that encode and decode again unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "container/block_format.h"
#include "container/file_end_check.h"
#include "core/read.h"

namespace {

using tolp_internal::CompressedReadBlock;

// Aborts rather than throws, so a failed check inside decode() is not caught there as a decoder
// error, and it works in builds that disable assert.
void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_container: %s\n", what);
  std::abort();
}

// The whole text must match: a message with extra detail added, or a new one missing from this
// set, aborts the run.
bool known_error(const std::string& message) {
  static const std::set<std::string> messages = {
      "failed to read TOLP header",
      "bad TOLP magic",
      "unsupported TOLP header flags",
      "big-endian TOLP files are not supported",
      "unsupported TOLP version",
      "short read while reading block meta",
      "unsupported TOLP block metadata flags",
      "short read while reading header value",
      "invalid TOLP block read count",
      "short read while reading block payload",
      "zstd decompress failed or size mismatch",
      "names payload size mismatch",
      "sequence payload size mismatch",
      "name payload bounds check failed",
      "sequence payload bounds check failed",
      "quality payload bounds check failed",
      "TOLP payload reconstruction consumed unexpected byte count",
      "TOLP size overflow: name length array bytes",
      "TOLP size overflow: sequence length array bytes",
      "TOLP size overflow: total name tail bytes",
      "TOLP size overflow: total sequence bytes",
      "TOLP size overflow: read name length",
      "damaged TOLP block seal",
      "TOLP block checksum mismatch",
      "TOLP name prefix holds a line break",
      "TOLP data after the last block of the file",
      "TOLP file mixes blocks with and without seals",
      "TOLP file cut at a block boundary (its last block is missing)",
  };
  return messages.count(message) > 0;
}

// Bytes behind a buffer that refuses to seek, as a pipe would.
class Unseekable : public std::streambuf {
 public:
  // Only the get area is set. The inherited seek functions report failure and the inherited
  // underflow reports the end once the bytes are used up. The buffer points into the caller's
  // string, which must outlive it and stay unchanged. For an empty string all three pointers are
  // equal, so the first read meets the end.
  explicit Unseekable(std::string& bytes) { setg(&bytes[0], &bytes[0], &bytes[0] + bytes.size()); }
};

// A failure does not clear what came before it: if the third block is damaged, blocks and reads
// still hold the first two and error holds the message.
struct Outcome {
  std::vector<CompressedReadBlock> blocks;
  std::vector<tolp::Read> reads;
  std::string error;
};

// A field added to the block must be added here too, or a rewrite that loses it goes unnoticed.
bool same_block(const CompressedReadBlock& a, const CompressedReadBlock& b) {
  return a.name_prefix == b.name_prefix && a.name_lengths == b.name_lengths &&
         a.name_tails == b.name_tails && a.seq_lengths == b.seq_lengths && a.sequences == b.sequences &&
         a.qualities == b.qualities && a.name_tails_size == b.name_tails_size &&
         a.sequences_size == b.sequences_size && a.read_count == b.read_count &&
         a.name_length_code == b.name_length_code && a.seq_length_code == b.seq_length_code &&
         a.packed == b.packed;
}

Outcome decode(std::istream& in) {
  Outcome outcome;
  try {
    tolp_internal::read_file_header(in, 1);
    tolp_internal::FileEndCheck end_check;
    // Peeking finds the end only between blocks; input that stops inside a block is left for
    // read_block to report.
    while (in.peek() != std::char_traits<char>::eof()) {
      end_check.before_block();
      CompressedReadBlock block = tolp_internal::read_block(in);
      std::vector<tolp::Read> reads;
      // Reads go into a local vector first, so a block that throws here adds nothing to the
      // outcome.
      end_check.after_block(tolp_internal::decompress_block_into(block, reads));
      require(reads.size() == block.read_count, "decoded read count differs from the header");
      for (auto& read : reads) outcome.reads.push_back(std::move(read));
      // Moved last, because the count check above still needs the block.
      outcome.blocks.push_back(std::move(block));
    }
    end_check.at_end();
  } catch (const std::runtime_error& e) {
    // Other exception types, such as std::bad_alloc, are not caught and end the process as a
    // crash.
    outcome.error = e.what();
    require(known_error(outcome.error), "unexpected error message");
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream seekable(bytes);
  const Outcome a = decode(seekable);
  Unseekable pipe_buffer(bytes);
  std::istream pipe(&pipe_buffer);
  const Outcome b = decode(pipe);
  require(a.error == b.error, "error depends on the stream kind");
  require(a.reads == b.reads, "reads depend on the stream kind");

  // Runs even when decoding ended in an error, over the blocks accepted before it. There is no try
  // here, so an exception from read_block also fails the run.
  for (const CompressedReadBlock& block : a.blocks) {
    std::ostringstream out;
    tolp_internal::write_block_bytes(out, block);
    std::istringstream again(out.str());
    require(same_block(tolp_internal::read_block(again), block), "rewritten block reads differently");
    require(again.peek() == std::char_traits<char>::eof(), "rewritten block has trailing bytes");
  }
  if (!a.reads.empty()) {
    // The reads of all blocks are pooled, so their total can exceed what one block may hold; those
    // past the limit are not re-encoded.
    const size_t n = std::min(a.reads.size(), tolp_internal::MAX_BLOCKSIZE);
    const CompressedReadBlock block = tolp_internal::compress_reads(a.reads.data(), n, 1);
    const std::vector<tolp::Read> back = tolp_internal::decompress_block(block);
    require(back == std::vector<tolp::Read>(a.reads.begin(), a.reads.begin() + n),
            "re-encoded reads decode differently");
  }
  return 0;
}
