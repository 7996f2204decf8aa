#include "io/gzip_writer.h"

#include <algorithm>
#include <stdexcept>

namespace tolp_internal {

GzipWriter::GzipWriter(const std::string& path, int level, size_t buffer_size)
    : chunk_size_(buffer_size) {
  const std::string mode = "wb" + std::to_string(level);
  file_.reset(gzopen(path.c_str(), mode.c_str()));
  if (!file_) throw std::runtime_error("Failed to open " + path);
  buffer_.reserve(chunk_size_);
}

GzipWriter::~GzipWriter() {
  try {
    close();
  } catch (...) {
    // A destructor must not throw; the handle is released below regardless.
  }
}

void GzipWriter::write(const char* data, size_t length) {
  if (!file_) throw std::runtime_error("gzwrite failed");
  while (length > 0) {
    const size_t take = std::min(length, chunk_size_ - buffer_.size());
    buffer_.append(data, take);
    data += take;
    length -= take;
    if (buffer_.size() == chunk_size_) flush();
  }
}

void GzipWriter::writeLine(const std::string& line) {
  write(line.data(), line.size());
  write("\n", 1);
}

void GzipWriter::flush() {
  if (buffer_.empty()) return;
  if (!file_ ||
      gzwrite(file_.get(), buffer_.data(), static_cast<unsigned>(buffer_.size())) < 1)
    throw std::runtime_error("gzwrite failed");
  buffer_.clear();
  gzflush(file_.get(), Z_SYNC_FLUSH);
}

void GzipWriter::close() {
  if (!file_) return;
  try {
    flush();
  } catch (...) {
    file_.reset();
    throw;
  }
  if (gzclose(file_.release()) != Z_OK) throw std::runtime_error("gzclose failed");
}

}  // namespace tolp_internal
