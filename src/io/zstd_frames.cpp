/*
 * Cuts text into pieces of kZstdTextPerFrame bytes and compresses each into a frame that decodes
 * by itself. zstd_compress_frames copies out each piece and passes it to zstd_checksummed_frame,
 * which compresses it in one call on the running thread's own context. The frames land in one slot
 * per piece and are joined in slot order, so the order in which threads finish cannot change the
 * output.
 */
#include "io/zstd_frames.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include <tbb/enumerable_thread_specific.h>
#include <zstd.h>

#include "core/isolated_for.h"

namespace tolp_internal {

namespace {

struct CCtxFree {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
using CCtx = std::unique_ptr<ZSTD_CCtx, CCtxFree>;

// One compression context per thread, reused from frame to frame.
ZSTD_CCtx* thread_context() {
  static tbb::enumerable_thread_specific<CCtx> contexts;
  CCtx& context = contexts.local();
  if (!context) {
    context.reset(ZSTD_createCCtx());
    if (!context) throw std::runtime_error("ZSTD_createCCtx failed");
  }
  return context.get();
}

void check(size_t rc) {
  if (ZSTD_isError(rc))
    throw std::runtime_error(std::string("ZSTD_compress2 failed: ") + ZSTD_getErrorName(rc));
}

size_t compress_frame(const char* text, size_t size, int level, char* out, size_t capacity) {
  ZSTD_CCtx* context = thread_context();
  // Parameters stick to a reused context, so each frame clears them along with anything an earlier
  // failure left unfinished, then sets its own.
  check(ZSTD_CCtx_reset(context, ZSTD_reset_session_and_parameters));
  check(ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level));
  check(ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1));
  const size_t written = ZSTD_compress2(context, out, capacity, text, size);
  check(written);
  return written;
}

}  // namespace

void zstd_compress_frames(const FastqText& text, int level, bool parallel, std::string& out) {
  const size_t size = text.size();
  if (size == 0) return;
  // Rounds up: 9 MiB of text gives 3 frames, the last holding 1 MiB.
  const size_t frames = (size + kZstdTextPerFrame - 1) / kZstdTextPerFrame;
  std::vector<std::string> encoded(frames);
  auto one = [&](size_t f) {
    const size_t offset = f * kZstdTextPerFrame;
    const size_t length = std::min(kZstdTextPerFrame, size - offset);
    std::string piece(length, '\0');
    text.copy(offset, length, &piece[0]);
    encoded[f] = zstd_checksummed_frame(piece.data(), length, level);
  };
  if (parallel && frames > 1)
    isolated_parallel_for(frames, one);
  else
    for (size_t f = 0; f < frames; ++f) one(f);
  for (const std::string& frame : encoded) out += frame;
}

std::string zstd_checksummed_frame(const char* text, size_t size, int level) {
  // ZSTD_compressBound is the worst case for this size, so the one-shot call has room enough; the
  // string then shrinks to the bytes written.
  std::string frame(ZSTD_compressBound(size), '\0');
  frame.resize(compress_frame(text, size, level, &frame[0], frame.size()));
  return frame;
}

}  // namespace tolp_internal
