#include "core/path_format.h"

#include <cstddef>

namespace tolp_internal {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool ends_with_ignoring_case(const std::string& s, const std::string& suffix) {
  if (suffix.size() > s.size()) return false;
  const size_t offset = s.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i)
    if (lower(s[offset + i]) != lower(suffix[i])) return false;
  return true;
}

PathFormat format_of(const std::string& path) {
  if (ends_with_ignoring_case(path, ".gz")) return PathFormat::fastq_gzip;
  if (ends_with_ignoring_case(path, ".zst")) return PathFormat::fastq_zstd;
  if (ends_with_ignoring_case(path, ".tolp")) return PathFormat::tolp_file;
  if (ends_with_ignoring_case(path, ".mem")) return PathFormat::mem_key;
  return PathFormat::fastq;
}

bool is_fifo_path(const std::string& path) { return ends_with_ignoring_case(path, ".fifo"); }

}  // namespace tolp_internal
