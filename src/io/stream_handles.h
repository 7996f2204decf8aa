// Owning handles for the C libraries behind the compressed streams: each
// releases its resource exactly once, and never throws while doing so.
#ifndef TOLP_IO_STREAM_HANDLES_H
#define TOLP_IO_STREAM_HANDLES_H

#include <cstddef>
#include <memory>

#include <zstd.h>

namespace tolp_internal {

// Every compressed stream reads, decodes and collects text in pieces of
// this many bytes.
constexpr size_t kStreamBufferSize = 65536;

struct ZstdDStreamFree {
  void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};
using ZstdDStream = std::unique_ptr<ZSTD_DStream, ZstdDStreamFree>;

struct ZstdCStreamFree {
  void operator()(ZSTD_CStream* stream) const { ZSTD_freeCStream(stream); }
};
using ZstdCStream = std::unique_ptr<ZSTD_CStream, ZstdCStreamFree>;

}  // namespace tolp_internal

#endif
