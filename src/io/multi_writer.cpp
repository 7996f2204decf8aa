#include "io/multi_writer.h"

#include <stdexcept>

#include "core/options.h"
#include "core/sequence.h"
#include "io/plain_writer.h"

namespace tolp_internal {

MultiWriter::MultiWriter(const std::string& path, int /*level*/) {
  if (tolp::ends_with(path, ".fifo") && !tolp_fifo_supported())
    throw std::runtime_error("FIFO outputs are unavailable on this platform");
  writer_ = std::make_unique<PlainWriter>(path);
}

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
