// A reader over bytes held in memory, so fuzz targets can drive the FASTQ
// parser without touching the file system.
#ifndef TOLP_FUZZ_MEMORY_READER_H
#define TOLP_FUZZ_MEMORY_READER_H

#include <algorithm>
#include <cstring>
#include <string>

#include "io/reader.h"
#include "io/windowed_reader.h"

namespace tolp_fuzz {

// Line splitting written apart from the file streams' BufferedWindow, so
// that comparing the two also checks how lines end (LF, CR LF, none).
class MemoryReader : public tolp_internal::IReader {
 public:
  explicit MemoryReader(std::string bytes) : IReader(kSource), bytes_(std::move(bytes)) {}

  size_t read(char* buffer, size_t length) override {
    const size_t take = std::min(length, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, take);
    position_ += take;
    return take;
  }

  bool read_line(std::string& line) override {
    line.clear();
    if (position_ == bytes_.size()) return false;
    const size_t newline = bytes_.find('\n', position_);
    const size_t end = newline == std::string::npos ? bytes_.size() : newline;
    line.assign(bytes_, position_, end - position_);
    ended_ = newline != std::string::npos;
    if (ended_ && !line.empty() && line.back() == '\r') line.pop_back();
    position_ = ended_ ? end + 1 : end;
    return true;
  }

  // The name both readers give in their messages.
  static constexpr const char* kSource = "memory";

 protected:
  bool last_line_ended() const override { return ended_; }

 private:
  std::string bytes_;
  size_t position_ = 0;
  bool ended_ = true;
};

// The same bytes through the parser of the file streams, handed out in
// windows of `window` bytes so that lines and records straddle refills.
class WindowedMemoryReader : public tolp_internal::WindowedReader {
 public:
  WindowedMemoryReader(std::string bytes, size_t window, bool parallel)
      : WindowedReader(MemoryReader::kSource, parallel),
        bytes_(std::move(bytes)),
        window_size_(window) {}

 private:
  bool refill() override {
    if (position_ == bytes_.size()) return false;
    const size_t take = std::min(window_size_, bytes_.size() - position_);
    window_.data = bytes_.data() + position_;
    window_.position = 0;
    window_.filled = take;
    position_ += take;
    return true;
  }

  std::string bytes_;
  size_t window_size_;
  size_t position_ = 0;
};

}  // namespace tolp_fuzz

#endif
