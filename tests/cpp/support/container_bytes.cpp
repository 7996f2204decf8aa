/*
 * Converts between raw strings and the container's encoded forms, so tests can compare exact
 * bytes. container_bytes starts from the file header and appends each block after sealing it, with
 * block_bytes doing the writing through a string stream. The Zstandard helpers work on single
 * frames, and the stream class serves a private copy of its data.
 */
#include "support/container_bytes.h"

#include <zstd.h>

#include "container/block_seal.h"

#include <sstream>
#include <stdexcept>

namespace tolp_test {

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out.push_back(static_cast<char>(value));
  return out;
}

std::string unzstd(const tolp_internal::ByteVector& frame) {
  // The output is allocated once from the size in the frame header, so a frame from zstd_unsized
  // is refused here.
  const unsigned long long size = ZSTD_getFrameContentSize(frame.data(), frame.size());
  if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN)
    throw std::runtime_error("test frame without content size");
  std::string out(size, '\0');
  const size_t got = ZSTD_decompress(&out[0], out.size(), frame.data(), frame.size());
  if (ZSTD_isError(got) || got != size) throw std::runtime_error("test frame does not decode");
  return out;
}

tolp_internal::ByteVector zstd(const std::string& raw) {
  return tolp_internal::do_zstd_compress(tolp_internal::ByteVector(raw.begin(), raw.end()), 3);
}

tolp_internal::ByteVector zstd_unsized(const std::string& raw) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  // The one-shot call knows the input size and would record it by default; turning the flag off
  // leaves it out.
  ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
  tolp_internal::ByteVector out(ZSTD_compressBound(raw.size()));
  const size_t size = ZSTD_compress2(context, out.data(), out.size(), raw.data(), raw.size());
  ZSTD_freeCCtx(context);
  if (ZSTD_isError(size)) throw std::runtime_error("test frame does not encode");
  out.resize(size);
  return out;
}

std::string block_bytes(const tolp_internal::CompressedReadBlock& block) {
  std::ostringstream out;
  tolp_internal::write_block_bytes(out, block);
  return out.str();
}

std::string file_header_bytes() {
  const auto header = tolp_internal::generate_file_header();
  return std::string(header.begin(), header.end());
}

std::string container_bytes(const std::vector<tolp_internal::CompressedReadBlock>& blocks) {
  std::string out = file_header_bytes();
  for (size_t i = 0; i < blocks.size(); ++i) {
    // Seals a copy, so the caller's blocks stay as they were. The second argument is true for the
    // final block alone: with three blocks, at i = 2. An empty list yields just the file header.
    tolp_internal::CompressedReadBlock block = blocks[i];
    tolp_internal::seal_block(block, i + 1 == blocks.size());
    out += block_bytes(block);
  }
  return out;
}

// The get area covers the buffer's own copy of the data. No seek function is overridden, and the
// std::streambuf defaults report failure, which is what makes the stream unseekable.
UnseekableStream::Buffer::Buffer(const std::string& data) : data_(data) {
  char* begin = &data_[0];
  setg(begin, begin, begin + data_.size());
}

// The istream base is built before buffer_, so it starts with a null buffer; rdbuf then attaches
// the finished one and clears the error state the null buffer had set.
UnseekableStream::UnseekableStream(const std::string& data) : std::istream(nullptr), buffer_(data) {
  rdbuf(&buffer_);
}

}  // namespace tolp_test
