// Helpers for tests of the block container: raw bytes of blocks and
// containers, decoded sections, and an input stream that cannot seek.
#ifndef TOLP_TESTS_CONTAINER_BYTES_H
#define TOLP_TESTS_CONTAINER_BYTES_H

#include <initializer_list>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

#include "container/block_format.h"

namespace tolp_test {

// Bytes given as small integers, for golden layouts.
std::string bytes(std::initializer_list<int> values);

// The Zstandard frame decoded (the frame must be valid).
std::string unzstd(const tolp_internal::ByteVector& frame);
// A frame of `raw` at level 3.
tolp_internal::ByteVector zstd(const std::string& raw);
// The same without the content size in the frame header, as streaming
// encoders write it.
tolp_internal::ByteVector zstd_unsized(const std::string& raw);

// Header and fields of one block, as written to a file.
std::string block_bytes(const tolp_internal::CompressedReadBlock& block);
// A whole container: file header followed by the blocks, sealed and the
// last one marked last, as the file writer stores them.
std::string container_bytes(const std::vector<tolp_internal::CompressedReadBlock>& blocks);
std::string file_header_bytes();

// An istream over fixed bytes whose buffer refuses every seek, like a pipe.
class UnseekableStream : public std::istream {
 public:
  explicit UnseekableStream(const std::string& data);

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(const std::string& data);

   private:
    std::string data_;
  };
  Buffer buffer_;
};

}  // namespace tolp_test

#endif
