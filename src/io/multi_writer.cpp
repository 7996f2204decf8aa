#include "io/multi_writer.h"

#include <stdexcept>

#include "core/options.h"
#include "core/sequence.h"
#include "io/gzip_writer.h"
#include "io/plain_writer.h"
#include "io/stream_handles.h"
#include "io/zstd_writer.h"

namespace tolp_internal {

namespace {

// The first ending that claims the path wins; anything unclaimed is plain.
std::unique_ptr<IWriter> open_writer(const std::string& path, int level) {
  if (tolp::ends_with(path, ".gz"))
    return std::make_unique<GzipWriter>(path, level, kStreamBufferSize);
  if (tolp::ends_with(path, ".zst"))
    return std::make_unique<ZstdWriter>(path, level, kStreamBufferSize);
  // Refused before anything is opened, so a failed call creates no file.
  if (tolp::ends_with(path, ".fifo") && !tolp_fifo_supported())
    throw std::runtime_error("FIFO outputs are unavailable on this platform");
  return std::make_unique<PlainWriter>(path);
}

}  // namespace

MultiWriter::MultiWriter(const std::string& path, int level) : writer_(open_writer(path, level)) {}

void MultiWriter::write_block(const std::vector<tolp::Read>& reads) {
  static const std::string separator = "+";
  IWriter& out = *writer_;
  for (const tolp::Read& read : reads) {
    out.write("@", 1);
    out.writeLine(read.name);
    out.writeLine(read.sequence);
    out.writeLine(separator);
    out.writeLine(read.quality);
  }
}

}  // namespace tolp_internal
