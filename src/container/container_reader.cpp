/*
 * Serves reads from a .tolp file in the sizes its caller asks for, decoding a block only when the
 * cached one is used up. The constructor leaves the stream just past the file header, where the
 * first read_block call goes on. The cache and the end check last from call to call, so leftover
 * reads and the rules on block order carry over.
 */
#include "container/container_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "container/block_format.h"
#include "core/errors.h"

namespace tolp_internal {

ContainerFileReader::ContainerFileReader(const std::string& path) : path_(path) {
  // Cleared so that an older error is not reported as the reason for this failure.
  errno = 0;
  in_.open(path, std::ios::in | std::ios::binary);
  // The stream keeps the reason that open(2) left in errno.
  if (!in_.is_open())
    throw OpenError("tolp open failed: " + path + ": " +
                        (errno != 0 ? std::strerror(errno) : "cannot open"),
                    path);
  try {
    read_file_header(in_, 1);
  } catch (...) {
    rethrow_naming(path_);
  }
}

size_t ContainerFileReader::read(char*, size_t) {
  throw std::runtime_error("read() unsupported for TOLP; use read_block()");
}

bool ContainerFileReader::read_line(std::string&) { return false; }

void ContainerFileReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  size_t filled = 0;
  try {
    while (filled < n) {
      // With blocks of 100 reads and n = 150, the first pass delivers 100, the second decodes
      // another block and delivers 50, and the other 50 wait for the next call.
      if (cache_.exhausted()) {
        // Only the test before a block finds the end; a failed stream ends too.
        try {
          if (in_.peek() == std::char_traits<char>::eof()) {
            end_check_.at_end();
            break;
          }
          end_check_.before_block();
          end_check_.after_block(cache_.decode(tolp_internal::read_block(in_)));
        } catch (...) {
          rethrow_naming(path_);
        }
        // A failed stream gives -1 here, and the last good count then stays.
        const std::streamoff position = in_.tellg();
        if (position > 0)
          consumed_.store(static_cast<uint64_t>(position), std::memory_order_relaxed);
      }
      filled += cache_.hand_out(reads, filled, n - filled);
    }
  } catch (...) {
    // The vector may still be longer from an earlier call; the cut leaves just the reads delivered
    // before the failure.
    reads.resize(filled);
    count_delivered(filled);
    throw;
  }
  reads.resize(filled);
  count_delivered(filled);
}

}  // namespace tolp_internal
