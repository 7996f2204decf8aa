/*
 * Gathers text in input_ and compresses it to the file one chunk at a time. write() fills the
 * buffer and compressChunk() empties it, while drainStream() pushes out what the compressor still
 * holds, either to flush or to end the frame. frame_open_ and wrote_any_ tell close() and
 * write_encoded() whether a frame must be ended first. A null stream_ marks the writer as closed.
 */
#include "io/zstd_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tolp_internal {

namespace {

void throw_if_error(size_t rc, const char* what) {
  if (ZSTD_isError(rc)) throw std::runtime_error(std::string(what) + ZSTD_getErrorName(rc));
}

}  // namespace

ZstdWriter::ZstdWriter(const std::string& path, int level, size_t buffer_size)
    : file_(path, "Failed to open "),
      stream_(ZSTD_createCStream()),
      input_(buffer_size, '\0'),
      output_(ZSTD_CStreamOutSize()),
      chunk_size_(buffer_size) {
  if (!stream_) throw std::runtime_error("ZSTD_createCCtx failed");
  throw_if_error(ZSTD_CCtx_reset(stream_.get(), ZSTD_reset_session_and_parameters),
                 "ZSTD_initCStream failed: ");
  throw_if_error(ZSTD_CCtx_setParameter(stream_.get(), ZSTD_c_compressionLevel, level),
                 "ZSTD_initCStream failed: ");
  // The content checksum lets every reader detect a damaged file.
  throw_if_error(ZSTD_CCtx_setParameter(stream_.get(), ZSTD_c_checksumFlag, 1),
                 "ZSTD_initCStream failed: ");
}

void ZstdWriter::write(const char* data, size_t length) {
  if (!stream_) file_.write(data, 0, "fwrite failed");  // closed: fails naming the file
  if (length > 0) frame_open_ = true;
  // With chunk_size_ 8, fill_ 6 and 5 bytes to write, 2 bytes complete the chunk, it is
  // compressed, and the other 3 start the next one.
  while (length > 0) {
    const size_t take = std::min(length, chunk_size_ - fill_);
    std::memcpy(input_.data() + fill_, data, take);
    fill_ += take;
    data += take;
    length -= take;
    if (fill_ == chunk_size_) compressChunk();
  }
}

void ZstdWriter::write_line(const std::string& line) {
  write(line.data(), line.size());
  write("\n", 1);
}

void ZstdWriter::write_out(size_t length) { write_bytes(output_.data(), length); }

void ZstdWriter::write_bytes(const char* data, size_t length) {
  if (length == 0) return;
  file_.write(data, length, "fwrite failed");
  wrote_any_ = true;
}

void ZstdWriter::end_frame() {
  if (fill_ > 0) compressChunk();
  // Runs after the pending text went in, or that text would miss the frame. The parameters stay
  // set on the context, so text written later starts a new frame with the same level and checksum.
  drainStream(ZSTD_endStream);
  frame_open_ = false;
}

void ZstdWriter::write_encoded(const char* data, size_t length) {
  if (!stream_) file_.write(data, 0, "fwrite failed");
  // The encoded bytes are frames of their own and would corrupt an open frame if they landed
  // inside it.
  if (frame_open_) end_frame();
  write_bytes(data, length);
}

void ZstdWriter::compressChunk() {
  ZSTD_inBuffer in = {input_.data(), fill_, 0};
  // One call may stop early because output_ is full, so it repeats until the whole chunk is taken.
  while (in.pos < in.size) {
    ZSTD_outBuffer out = {output_.data(), output_.size(), 0};
    throw_if_error(ZSTD_compressStream(stream_.get(), &out, &in), "ZSTD_compressStream failed: ");
    write_out(out.pos);
  }
  fill_ = 0;
}

void ZstdWriter::drainStream(StreamStep step) {
  for (;;) {
    ZSTD_outBuffer out = {output_.data(), output_.size(), 0};
    // The step returns an error code or the least number of bytes still held back; 0 means all are
    // out.
    const size_t remaining = step(stream_.get(), &out);
    throw_if_error(remaining, "zstd stream step failed: ");
    write_out(out.pos);
    if (remaining == 0) return;
  }
}

void ZstdWriter::flush() {
  if (!stream_) return;
  if (frame_open_) {
    if (fill_ > 0) compressChunk();
    // Flushing leaves the frame open, so later text goes on in it.
    drainStream(ZSTD_flushStream);
  }
}

void ZstdWriter::close() {
  if (!stream_) return;
  try {
    // An output that got nothing at all is still one valid, empty frame.
    if (frame_open_ || !wrote_any_) end_frame();
  } catch (...) {
    stream_.reset();
    throw;
  }
  // Released before the file is closed, so that a second close() returns at once even if this one
  // throws.
  stream_.reset();
  file_.close("ZstdWriter: fclose failed");
}

}  // namespace tolp_internal
