#include "io/reader.h"

#include <stdexcept>

namespace tolp_internal {

void IReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  reads.clear();
  reads.reserve(n);
  std::string separator;
  while (reads.size() < n) {
    tolp::Read read;
    if (!readLine(read.name)) return;
    if (read.name.empty() || read.name[0] != '@')
      throw std::runtime_error("Invalid FASTQ read name: " + read.name);
    read.name.erase(0, 1);
    // A record cut short by the end of the input is dropped silently.
    if (!readLine(read.sequence)) return;
    if (!readLine(separator)) return;
    if (!readLine(read.quality)) return;
    reads.push_back(std::move(read));
  }
}

}  // namespace tolp_internal
