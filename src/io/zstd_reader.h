// Zstandard-compressed FASTQ input (libzstd streaming), read and decoded in
// steps of `buffer_size` bytes. Several frames in a row read as their
// concatenation.
#ifndef TOLP_IO_ZSTD_READER_H
#define TOLP_IO_ZSTD_READER_H

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "io/file_descriptor.h"
#include "io/peeked_file.h"
#include "io/windowed_reader.h"
#include "io/stream_handles.h"

namespace tolp_internal {

class ZstdReader : public WindowedReader {
 public:
  // `parallel_parse`: blocks of reads are built on oneTBB's threads.
  ZstdReader(const std::string& path, size_t buffer_size, bool parallel_parse = false);
  // Goes on from a file opened already, its first bytes in `peeked.head`
  // (the signature is checked there).
  ZstdReader(const std::string& path, PeekedFile peeked, size_t buffer_size, bool parallel_parse);


 public:
  uint64_t bytes_consumed() const override { return consumed_.load(std::memory_order_relaxed); }

 private:
  // Decodes the next stretch into the output buffer; false at a clean end
  // of the input. An input that ends inside a frame throws
  // "zstd input truncated: " (TruncatedInputError), so a cut file never
  // passes for a complete one; damaged frames throw a FormatError and a
  // failing read an OpenError, each naming the path. A failure repeats.
  bool refill() override;
  bool decode_step();

  std::string path_;
  size_t buffer_size_;
  std::unique_ptr<char[]> input_;
  std::unique_ptr<char[]> output_;
  FileDescriptor file_;
  ZstdDStream stream_;
  size_t input_position_ = 0;
  size_t input_size_ = 0;
  // The last step's hint: non-zero while a frame is unfinished.
  size_t frame_remaining_ = 0;
  // The last step filled the whole output buffer, so the decoder may still
  // hold decoded bytes that need no further input. (libzstd keeps a frame's
  // last input byte back until such bytes are out, but the end-of-file test
  // must not depend on that.)
  bool output_was_full_ = false;
  std::exception_ptr failure_;  // the first failure, thrown again by every later refill
  size_t uncounted_head_ = 0;   // bytes of the peeked head not yet in consumed_
  std::atomic<uint64_t> consumed_{0};
};

}  // namespace tolp_internal

#endif
