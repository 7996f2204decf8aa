// Zstandard frames for a run's .zst FASTQ outputs: each piece of text
// becomes independent frames carrying zstd's content checksum, so that a
// damaged file fails to decode instead of giving changed reads.
#ifndef TOLP_IO_ZSTD_FRAMES_H
#define TOLP_IO_ZSTD_FRAMES_H

#include <cstddef>
#include <string>

#include "io/fastq_text.h"

namespace tolp_internal {

// Text bytes per frame: large enough that cutting costs next to nothing in
// size, small enough that one routed block spreads over several threads.
constexpr size_t kZstdTextPerFrame = size_t(4) << 20;

// Appends the frames of the FASTQ `text`, cut every kZstdTextPerFrame bytes, to
// `out`. With `parallel` the frames are compressed on oneTBB's threads; the
// bytes are the same either way. Empty text appends nothing.
void zstd_compress_frames(const FastqText& text, int level, bool parallel, std::string& out);

// One frame of `size` bytes at `level`, checksum on; "" makes an empty frame.
std::string zstd_checksummed_frame(const char* text, size_t size, int level);

}  // namespace tolp_internal

#endif
