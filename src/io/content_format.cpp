#include "io/content_format.h"

#include <cstring>

#include "container/block_format.h"
#include "io/magic_prefix.h"

namespace tolp_internal {

namespace {

constexpr size_t kTolpMagicSize = 4;
static_assert(kContentHeadSize >= kTolpMagicSize && kContentHeadSize >= kZstdSignature.size() &&
              kContentHeadSize >= kGzipSignature.size());

bool starts_with_tolp_magic(const std::string& head) {
  const auto header = generate_file_header();
  return head.size() >= kTolpMagicSize && std::memcmp(head.data(), header.data(), kTolpMagicSize) == 0;
}

}  // namespace

PathFormat format_of_head(const std::string& head) {
  if (starts_with_signature(head, kGzipSignature)) return PathFormat::fastq_gzip;
  if (starts_with_signature(head, kZstdSignature)) return PathFormat::fastq_zstd;
  if (starts_with_tolp_magic(head)) return PathFormat::tolp_file;
  return PathFormat::fastq;
}

}  // namespace tolp_internal
