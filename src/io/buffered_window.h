// Bytes and lines handed out from a buffer of decoded data that its stream
// refills on demand. The compressed readers share this instead of each
// keeping its own copy of the scanning loops.
#ifndef TOLP_IO_BUFFERED_WINDOW_H
#define TOLP_IO_BUFFERED_WINDOW_H

#include <algorithm>
#include <cstring>
#include <string>

namespace tolp_internal {

// How a line was taken: not at all (the input had ended), ended by '\n',
// or the last line of the input, without '\n'.
enum class LineEnd { none, newline, unterminated };

struct BufferedWindow {
  const char* data = nullptr;
  size_t position = 0;  // next unread byte
  size_t filled = 0;    // valid bytes

  bool used_up() const { return position == filled; }

  // `refill()` puts fresh bytes in the window and returns false at the end
  // of the input (it throws on a failure of the stream).
  template <typename Refill>
  size_t read(char* buffer, size_t length, Refill&& refill) {
    size_t delivered = 0;
    while (delivered < length) {
      if (used_up() && !refill()) break;
      const size_t take = std::min(filled - position, length - delivered);
      std::memcpy(buffer + delivered, data + position, take);
      position += take;
      delivered += take;
    }
    return delivered;
  }

  // Next line without its '\n'; a last line without '\n' still counts.
  template <typename Refill>
  LineEnd read_line(std::string& line, Refill&& refill) {
    line.clear();
    return append_line(line, refill);
  }

  // The same, appended to what `line` holds already. A '\r' just before
  // the '\n' is dropped, so CR LF text reads as LF text; any other '\r'
  // stays. The one test per line is on the line's last byte, which may
  // have come with an earlier refill.
  template <typename Refill>
  LineEnd append_line(std::string& line, Refill&& refill) {
    const size_t begin = line.size();
    bool extracted = false;
    for (;;) {
      if (used_up() && !refill()) return extracted ? LineEnd::unterminated : LineEnd::none;
      const char* start = data + position;
      const size_t available = filled - position;
      const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
      if (newline == nullptr) {
        line.append(start, available);
        position = filled;
        extracted = true;
        continue;
      }
      const size_t length = static_cast<size_t>(newline - start);
      line.append(start, length);
      position += length + 1;
      if (line.size() > begin && line.back() == '\r') line.pop_back();
      return LineEnd::newline;
    }
  }
};

}  // namespace tolp_internal

#endif
