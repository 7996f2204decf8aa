// Uncompressed input file, read through a 64 KiB buffer.
#ifndef TOLP_IO_PLAIN_READER_H
#define TOLP_IO_PLAIN_READER_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "io/file_descriptor.h"
#include "io/peeked_file.h"
#include "io/windowed_reader.h"

namespace tolp_internal {

class PlainReader : public WindowedReader {
 public:
  // Throws "plain open failed: " + path + ": " + the system's reason when
  // the file cannot be opened.
  // `parallel_parse`: blocks of reads are built on oneTBB's threads.
  explicit PlainReader(const std::string& path, bool parallel_parse = false);
  // Goes on from a file opened already, whose first bytes are `peeked.head`.
  PlainReader(const std::string& path, PeekedFile peeked, bool parallel_parse);

  // Bytes one refill takes from the file: large enough that a refill, and
  // a record cut by one, is rare.
  static constexpr size_t kBufferSize = 1 << 20;

  uint64_t bytes_consumed() const override { return consumed_.load(std::memory_order_relaxed); }

 private:
  // Refills the buffer; false at the end of the file. A read error of the
  // file throws instead of passing for the end, so lost reads never look
  // like a complete input.
  bool refill() override;

  std::string path_;
  FileDescriptor fd_;
  std::unique_ptr<char[]> buffer_;
  size_t head_size_ = 0;  // bytes of the peeked head in the buffer, handed out by the first refill
  bool at_end_ = false;
  std::atomic<uint64_t> consumed_{0};
};

}  // namespace tolp_internal

#endif
