// A file opened once, with its first bytes already read. Readers begin
// with `head` and go on reading `file`, so the format of a pipe or of
// standard input can be told from its content without reading it twice
// (a stream cannot be rewound) and without losing the bytes looked at.
#ifndef TOLP_IO_PEEKED_FILE_H
#define TOLP_IO_PEEKED_FILE_H

#include <cstddef>
#include <string>

#include "io/file_descriptor.h"

namespace tolp_internal {

struct PeekedFile {
  FileDescriptor file;  // positioned just after `head`
  std::string head;     // the first bytes; fewer than asked when the file is shorter
};

// Opens `path` (failing with "`open_failure`: REASON", an OpenError) and
// reads up to `n` first bytes, waiting on a stream until they came or it
// ended. A read that fails ends the head there: the reader's own next read
// fails too, and says so in its words.
PeekedFile peek_file(const std::string& path, size_t n, const std::string& open_failure);

// Reads on until `peeked.head` holds `n` bytes or the file ended (or a
// read failed, as above).
void peek_more(PeekedFile& peeked, size_t n);

}  // namespace tolp_internal

#endif
