#include "io/input_reader.h"

#include <stdexcept>

#include "container/container_reader.h"
#include "core/options.h"
#include "core/path_format.h"
#include "core/sequence.h"
#include "io/content_format.h"
#include "io/gzip_reader.h"
#include "io/plain_reader.h"
#include "io/stream_handles.h"
#include "io/zstd_reader.h"

namespace tolp_internal {

namespace {

// The ending decides, except that a file named as plain FASTQ is read as
// what its first bytes show.
std::unique_ptr<IReader> open_reader(const std::string& path, bool parallel_decode) {
  PathFormat format = format_of(path);
  if (format == PathFormat::fastq) {
    if (is_fifo_path(path) && !tolp_fifo_supported())
      throw std::runtime_error("FIFO inputs are unavailable on this platform");
    format = format_of_content(path);
  }
  switch (format) {
    case PathFormat::tolp_file:
      return std::make_unique<ContainerFileReader>(path);
    case PathFormat::fastq_gzip:
      return std::make_unique<GzipReader>(path, parallel_decode);
    case PathFormat::fastq_zstd:
      return std::make_unique<ZstdReader>(path, kStreamBufferSize, parallel_decode);
    default:
      return std::make_unique<PlainReader>(path, parallel_decode);
  }
}

}  // namespace

InputReader::InputReader(const std::string& path, bool parallel_decode)
    : reader_(open_reader(path, parallel_decode)) {}

}  // namespace tolp_internal
