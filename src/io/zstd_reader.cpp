/*
 * Decodes a Zstandard file step by step into the window that the base class reads from. The bytes
 * already taken from the file for the signature check are the first input; after that refill()
 * alternates between decode_step(), which runs the decoder on unread input, and reading more of
 * the file. window_ points straight into output_, so a decoding step overwrites the bytes handed
 * out before it, and the window must be used up first.
 */
#include "io/zstd_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/errors.h"
#include "io/magic_prefix.h"

namespace tolp_internal {

ZstdReader::ZstdReader(const std::string& path, size_t buffer_size, bool parallel_parse)
    : ZstdReader(path, open_with_magic_prefix(path, kZstdSignature, "zstd"), buffer_size,
                 parallel_parse) {}

// buffer_size_ is raised to the head's length when smaller, so copying the head into input_ stays
// in bounds.
ZstdReader::ZstdReader(const std::string& path, PeekedFile peeked, size_t buffer_size,
                       bool parallel_parse)
    : WindowedReader(path, parallel_parse),
      path_(path),
      buffer_size_(std::max(buffer_size, peeked.head.size())),
      input_(new char[buffer_size_]),
      output_(new char[buffer_size_]) {
  window_.data = output_.get();
  check_magic_prefix(peeked.head, path, kZstdSignature, "zstd");
  file_ = std::move(peeked.file);
  // The bytes looked at are the decoder's first input.
  std::memcpy(input_.get(), peeked.head.data(), peeked.head.size());
  input_size_ = peeked.head.size();
  uncounted_head_ = input_size_;
  stream_.reset(ZSTD_createDStream());
  if (!stream_) throw std::runtime_error("ZSTD_createDCtx failed");
  const size_t rc = ZSTD_initDStream(stream_.get());
  if (ZSTD_isError(rc))
    throw std::runtime_error(std::string("ZSTD_initDStream failed: ") + ZSTD_getErrorName(rc));
}

bool ZstdReader::refill() {
  if (failure_) std::rethrow_exception(failure_);
  // The head counts as read with the first refill, as if read then.
  consumed_.fetch_add(uncounted_head_, std::memory_order_relaxed);
  uncounted_head_ = 0;
  try {
    while (!decode_step()) {
      // A step without output may still have made progress, for example through a frame header, so
      // the file is read only once the input is used up and the decoder holds nothing back.
      if (input_position_ < input_size_ || output_was_full_) continue;
      const long got = read_some(file_.get(), input_.get(), buffer_size_);
      if (got < 0) {
        // Saved at once, since building the message could change errno.
        const int error = errno;
        throw OpenError(with_reason("zstd read failed: " + path_, error), path_);
      }
      if (got == 0) {
        if (frame_remaining_ != 0) throw TruncatedInputError("zstd input truncated: " + path_, path_);
        return false;
      }
      input_position_ = 0;
      input_size_ = static_cast<size_t>(got);
      consumed_.fetch_add(static_cast<uint64_t>(got), std::memory_order_relaxed);
    }
    return true;
  } catch (const std::runtime_error&) {
    failure_ = std::current_exception();
    throw;
  }
}

// One call of the decoder on the unread input; true when it produced bytes.
bool ZstdReader::decode_step() {
  // Calling the decoder with nothing to do would overwrite frame_remaining_, which the end-of-file
  // test in refill() relies on.
  if (input_position_ == input_size_ && !output_was_full_) return false;
  ZSTD_inBuffer in = {input_.get(), input_size_, input_position_};
  ZSTD_outBuffer out = {output_.get(), buffer_size_, 0};
  const size_t hint = ZSTD_decompressStream(stream_.get(), &out, &in);
  if (ZSTD_isError(hint))
    throw FormatError(std::string("ZSTD_decompressStream failed: ") + ZSTD_getErrorName(hint),
                      path_);
  input_position_ = in.pos;
  frame_remaining_ = hint;
  // A hint of 0 means the frame is decoded and fully handed out, so even an exactly full buffer
  // leaves nothing behind.
  output_was_full_ = out.pos == out.size && hint != 0;
  window_.position = 0;
  window_.filled = out.pos;
  return out.pos > 0;
}

}  // namespace tolp_internal
