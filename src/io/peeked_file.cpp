#include "io/peeked_file.h"

namespace tolp_internal {

PeekedFile peek_file(const std::string& path, size_t n, const std::string& open_failure) {
  PeekedFile peeked{open_for_reading_or_throw(path, open_failure), std::string()};
  peek_more(peeked, n);
  return peeked;
}

void peek_more(PeekedFile& peeked, size_t n) {
  size_t got = peeked.head.size();
  if (got >= n) return;
  peeked.head.resize(n);
  while (got < n) {
    const long more = read_some(peeked.file.get(), &peeked.head[got], n - got);
    // A failing read (a folder, a device error) is left to the reader,
    // whose own read fails the same way with its message.
    if (more <= 0) break;
    got += static_cast<size_t>(more);
  }
  peeked.head.resize(got);
}

}  // namespace tolp_internal
