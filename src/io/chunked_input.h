// Raw bytes of a file read in large chunks, for decoders that look at the
// unread bytes in place. A decoder that has read a few bytes too far (ISA-L
// keeps up to a word of input in its bit buffer past the end of a deflate
// stream) can hand them back: the last kHistory bytes before the unread
// ones stay in the buffer when it is refilled.
#ifndef TOLP_IO_CHUNKED_INPUT_H
#define TOLP_IO_CHUNKED_INPUT_H

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "io/file_descriptor.h"

namespace tolp_internal {

class ChunkedInput {
 public:
  static constexpr size_t kHistory = 512;

  // Takes an open descriptor; `chunk` is the size of one read. `head`
  // holds bytes already read from it (io/peeked_file.h), the first unread
  // ones. A failing read throws an OpenError with the system's reason
  // alone, for the decoder to put in its own message.
  ChunkedInput(FileDescriptor file, size_t chunk, const std::string& head = std::string());

  const unsigned char* data() const { return buffer_.get() + begin_; }
  size_t size() const { return end_ - begin_; }
  void consume(size_t n) { begin_ += n; }
  // Gives back up to kHistory bytes consumed last (no more than were read).
  void unconsume(size_t n);

  // Makes at least `n` bytes unread, reading (and growing the buffer) as
  // needed; false when the file ends first. Pointers from data() are
  // invalid after a call.
  bool ensure(size_t n);
  // Reads at least one more byte; false at the end of the file.
  bool read_more() { return ensure(size() + 1); }
  // Bytes read from the file so far; safe to ask from any thread.
  uint64_t bytes_read() const { return bytes_read_.load(std::memory_order_relaxed); }

 private:
  FileDescriptor file_;
  size_t chunk_;
  // Left uninitialised: only bytes read from the file are ever looked at.
  std::unique_ptr<unsigned char[]> buffer_;
  size_t capacity_;
  size_t begin_ = 0;  // first unread byte
  size_t end_ = 0;    // end of the bytes read
  bool at_end_ = false;
  // The head's bytes count as read once the decoder first asks for bytes,
  // as if they had been read then.
  size_t uncounted_head_ = 0;
  std::atomic<uint64_t> bytes_read_{0};
};

}  // namespace tolp_internal

#endif
