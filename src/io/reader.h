// Byte, line and read-block source. The FASTQ parser is the default
// read_block, written only in terms of readLine, so every line-capable
// stream is a FASTQ source without code of its own.
#ifndef TOLP_IO_READER_H
#define TOLP_IO_READER_H

#include <cstddef>
#include <string>
#include <vector>

#include "core/read.h"

namespace tolp_internal {

class IReader {
 public:
  virtual ~IReader() = default;
  // Copies up to `length` decoded bytes; fewer means the input has ended.
  virtual size_t read(char* buffer, size_t length) = 0;
  // Next line without its '\n'; false with `line` empty at the end.
  virtual bool readLine(std::string& line) = 0;
  // Replaces `reads` with at most `n` reads; fewer means the input is exhausted.
  virtual void read_block(std::vector<tolp::Read>& reads, size_t n);
};

}  // namespace tolp_internal

#endif
