// Reader of .tolp files: decodes one block at a time and serves reads in
// whatever block size the engine asks for, independent of the file's own
// block sizes.
#ifndef TOLP_CONTAINER_CONTAINER_READER_H
#define TOLP_CONTAINER_CONTAINER_READER_H

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "container/decoded_block.h"
#include "container/file_end_check.h"
#include "core/read.h"
#include "io/reader.h"

namespace tolp_internal {

class ContainerFileReader : public IReader {
 public:
  // Opens the file and tests its header. Faults of the file's bytes throw
  // the block format's errors, naming this path.
  explicit ContainerFileReader(const std::string& path);

  // Byte access makes no sense for encoded blocks: read() throws and
  // read_line() reports the end at once.
  size_t read(char* buffer, size_t length) override;
  bool read_line(std::string& line) override;
  void read_block(std::vector<tolp::Read>& reads, size_t n) override;
  uint64_t bytes_consumed() const override { return consumed_.load(std::memory_order_relaxed); }

 private:
  std::string path_;
  std::ifstream in_;
  DecodedBlock cache_;  // the last decoded block
  FileEndCheck end_check_;
  std::atomic<uint64_t> consumed_{0};  // the stream's position after the last block
};

}  // namespace tolp_internal

#endif
