#include "io/gzip_reader.h"

#include <array>
#include <stdexcept>

#include "io/magic_prefix.h"

namespace tolp_internal {

namespace {

const std::array<unsigned char, 2> kGzipSignature = {0x1F, 0x8B};

// zlib prefixes its messages with the path given to gzopen; ours names the
// path already.
std::string zlib_reason(const char* message, const std::string& path) {
  std::string reason = message == nullptr ? "" : message;
  const std::string prefix = path + ": ";
  if (reason.compare(0, prefix.size(), prefix) == 0) reason.erase(0, prefix.size());
  return reason;
}

}  // namespace

GzipReader::GzipReader(const std::string& path)
    : path_(path), buffer_(new char[kStreamBufferSize]) {
  window_.data = buffer_.get();
  ensure_magic_prefix(path, kGzipSignature, "gzip");
  file_.reset(gzopen(path.c_str(), "rb"));
  if (!file_) throw std::runtime_error("gzip open failed: " + path);
}

bool GzipReader::refill() {
  if (!failure_.empty()) throw std::runtime_error(failure_);
  const int got = gzread(file_.get(), buffer_.get(), static_cast<unsigned>(kStreamBufferSize));
  if (got > 0) {
    window_.position = 0;
    window_.filled = static_cast<size_t>(got);
    return true;
  }
  // gzread reports a stream cut short inside a member (Z_BUF_ERROR) as a
  // plain 0, like the end of the file: only the error state tells them apart.
  int error = Z_OK;
  const char* message = gzerror(file_.get(), &error);
  if (got < 0 || error != Z_OK) {
    failure_ = "gzip read failed: " + path_ + ": " + zlib_reason(message, path_);
    throw std::runtime_error(failure_);
  }
  return false;
}

size_t GzipReader::read(char* buffer, size_t length) {
  return window_.read(buffer, length, [this] { return refill(); });
}

bool GzipReader::readLine(std::string& line) {
  return window_.read_line(line, [this] { return refill(); });
}

}  // namespace tolp_internal
