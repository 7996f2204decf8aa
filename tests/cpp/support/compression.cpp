/*
 * Encodes and decodes small gzip and Zstandard samples held wholly in strings. The gzip encoder is
 * a thin call into zlib_deflate, which makes one deflate call into a buffer sized beforehand,
 * while both decoders loop over a fixed chunk because the size of the text is not known. Failures
 * are thrown as std::runtime_error after the codec's state has been released.
 */
#include "support/compression.h"

#include <stdexcept>
#include <vector>

#include <zlib.h>
#include <zstd.h>

namespace tolp_test {

namespace {

// windowBits 15 plus 16 selects the gzip wrapper.
constexpr int kGzipWindow = 15 + 16;

}  // namespace

std::string zlib_deflate(const std::string& text, int level, int window_bits, int flush) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // deflateBound is meant for a stream that is finished in one call; the extra 64 bytes leave room
  // for the marker that a flush such as Z_SYNC_FLUSH adds.
  std::string out(deflateBound(&z, text.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, flush);
  out.resize(z.total_out);
  deflateEnd(&z);
  // A finished stream must report Z_STREAM_END, while a flush that leaves it open reports Z_OK.
  // The test comes after deflateEnd so that throwing does not leak the zlib state.
  if (rc != (flush == Z_FINISH ? Z_STREAM_END : Z_OK)) throw std::runtime_error("deflate failed");
  return out;
}

std::string gzip_member(const std::string& text, int level) {
  return zlib_deflate(text, level, kGzipWindow, Z_FINISH);
}

std::string zstd_frame(const std::string& text, int level) {
  std::string out(ZSTD_compressBound(text.size()), '\0');
  const size_t n = ZSTD_compress(&out[0], out.size(), text.data(), text.size(), level);
  if (ZSTD_isError(n)) throw std::runtime_error("ZSTD_compress failed");
  out.resize(n);
  return out;
}

std::string gunzip_member(const std::string& bytes, bool* complete, size_t* used) {
  z_stream z{};
  if (inflateInit2(&z, kGzipWindow) != Z_OK) throw std::runtime_error("inflateInit2 failed");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string text;
  char chunk[16384];
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    text.append(chunk, sizeof chunk - z.avail_out);
    // Without more input and with room left over, nothing more can come.
  } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
  // Bytes left in avail_in belong to whatever follows the member: a 30-byte member with 5 more
  // bytes behind it gives used 30 and complete false.
  if (complete != nullptr) *complete = rc == Z_STREAM_END && z.avail_in == 0;
  if (used != nullptr) *used = rc == Z_STREAM_END ? bytes.size() - z.avail_in : 0;
  inflateEnd(&z);
  // Z_BUF_ERROR only means that inflate could make no progress, as when the input is empty or
  // ended just as the chunk filled up, so it counts as a quiet end.
  if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
    throw std::runtime_error("inflate failed");
  return text;
}

std::string unzstd_frame(const std::string& bytes, bool* single_frame) {
  // Measuring the frame first rejects a truncated one and keeps bytes behind it away from the
  // decoder.
  const size_t frame = ZSTD_findFrameCompressedSize(bytes.data(), bytes.size());
  if (ZSTD_isError(frame)) throw std::runtime_error("not a complete zstd frame");
  if (single_frame != nullptr) *single_frame = frame == bytes.size();
  ZSTD_DCtx* context = ZSTD_createDCtx();
  ZSTD_inBuffer in = {bytes.data(), frame, 0};
  std::string text;
  std::vector<char> chunk(ZSTD_DStreamOutSize());
  // ZSTD_decompressStream returns 0 once the frame is decoded and flushed, so the start value only
  // has to be nonzero to enter the loop.
  size_t rc = 1;
  while (rc != 0) {
    ZSTD_outBuffer out = {chunk.data(), chunk.size(), 0};
    rc = ZSTD_decompressStream(context, &out, &in);
    if (ZSTD_isError(rc)) {
      ZSTD_freeDCtx(context);
      throw std::runtime_error("zstd frame does not decode");
    }
    text.append(chunk.data(), out.pos);
  }
  ZSTD_freeDCtx(context);
  return text;
}

}  // namespace tolp_test
