/*
 * Collects text in text_ until it holds member_text_ bytes, then compresses it into member_ as one
 * BGZF member and writes that to the file. flush(), write_encoded() and close() end a part-filled
 * member early, so output keeps the order of the calls.
 */
#include "io/gzip_writer.h"

#include <algorithm>

#include "io/bgzf.h"

namespace tolp_internal {

// A buffer_size of 0 is raised to 1: with a limit of 0, write() would take no bytes on any pass
// and never finish.
GzipWriter::GzipWriter(const std::string& path, int level, size_t buffer_size)
    : file_(path, "Failed to open "),
      level_(level),
      member_text_(std::max<size_t>(1, std::min(buffer_size, kBgzfTextPerMember))) {
  text_.reserve(member_text_);
}

void GzipWriter::put(const char* data, size_t length, const char* failure) {
  file_.write(data, length, failure);
}

void GzipWriter::end_member(const char* failure) {
  // Lets flush() and close() follow each other without writing a member that holds no text.
  if (text_.empty()) return;
  member_.clear();
  bgzf_compress(text_.data(), text_.size(), level_, false, member_);
  text_.clear();
  put(member_.data(), member_.size(), failure);
}

void GzipWriter::write(const char* data, size_t length) {
  while (length > 0) {
    const size_t take = std::min(length, member_text_ - text_.size());
    text_.append(data, take);
    data += take;
    length -= take;
    if (text_.size() == member_text_) end_member("gzwrite failed");
  }
}

void GzipWriter::write_line(const std::string& line) {
  write(line.data(), line.size());
  write("\n", 1);
}

void GzipWriter::flush() {
  if (!file_.is_open()) return;
  end_member("gzwrite failed");
}

void GzipWriter::write_encoded(const char* data, size_t length) {
  end_member("gzwrite failed");
  put(data, length, "gzwrite failed");
}

void GzipWriter::close() {
  if (!file_.is_open()) return;
  end_member("gzclose failed");
  const std::string& eof = bgzf_eof_member();
  put(eof.data(), eof.size(), "gzclose failed");
  file_.close("gzclose failed");
}

}  // namespace tolp_internal
