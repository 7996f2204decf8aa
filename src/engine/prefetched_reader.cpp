/*
 * Serves blocks of reads from the cache and lets it call back for what the input must still
 * supply; byte and line requests pass to the input after a check that no cached read is waiting.
 */
#include "engine/prefetched_reader.h"

#include <stdexcept>

namespace tolp_internal {

void PrefetchedReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  cache_.serve(reads, n, [this](std::vector<tolp::Read>& more, size_t k) {
    input_->read_block(more, k);
  });
}

void PrefetchedReader::check_drained() const {
  if (!cache_.drained())
    throw std::logic_error("Internal error: bytes asked of a reader that holds prefetched reads");
}

size_t PrefetchedReader::read(char* buffer, size_t length) {
  check_drained();
  return input_->read(buffer, length);
}

bool PrefetchedReader::read_line(std::string& line) {
  check_drained();
  return input_->read_line(line);
}

}  // namespace tolp_internal
