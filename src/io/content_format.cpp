#include "io/content_format.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <sys/stat.h>

#include "container/block_format.h"
#include "io/file_descriptor.h"
#include "io/magic_prefix.h"

namespace tolp_internal {

namespace {

constexpr size_t kTolpMagicSize = 4;

bool is_regular_file(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Up to `n` first bytes of the file; fewer when it is shorter.
std::string head_of(const std::string& path, size_t n) {
  FileDescriptor file = open_for_reading(path);
  std::string head(n, '\0');
  size_t got = 0;
  while (file.is_open() && got < n) {
    const long more = read_some(file.get(), &head[got], n - got);
    if (more <= 0) break;
    got += static_cast<size_t>(more);
  }
  head.resize(got);
  return head;
}

bool starts_with_tolp_magic(const std::string& head) {
  const auto header = generate_file_header();
  return head.size() >= kTolpMagicSize && std::memcmp(head.data(), header.data(), kTolpMagicSize) == 0;
}

}  // namespace

PathFormat format_of_content(const std::string& path) {
  if (!is_regular_file(path)) return PathFormat::fastq;
  const std::string head =
      head_of(path, std::max({kGzipSignature.size(), kZstdSignature.size(), kTolpMagicSize}));
  if (starts_with_signature(head, kGzipSignature)) return PathFormat::fastq_gzip;
  if (starts_with_signature(head, kZstdSignature)) return PathFormat::fastq_zstd;
  if (starts_with_tolp_magic(head)) return PathFormat::tolp_file;
  return PathFormat::fastq;
}

}  // namespace tolp_internal
