/*
 * Reads a path as plain text through a PlainReader, refusing a .fifo ending before opening
 * anything where FIFOs are unsupported.
 */
#include "io/multi_reader.h"

#include <stdexcept>

#include "core/options.h"
#include "core/sequence.h"
#include "io/plain_reader.h"

namespace tolp_internal {

MultiReader::MultiReader(const std::string& path) {
  if (tolp::ends_with(path, ".fifo") && !tolp_fifo_supported())
    throw std::runtime_error("FIFO inputs are unavailable on this platform");
  reader_ = std::make_unique<PlainReader>(path);
}

}  // namespace tolp_internal
