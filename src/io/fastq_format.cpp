#include "io/fastq_format.h"

#include "core/sequence.h"

namespace tolp_internal {

FastqCodec fastq_codec_of(const std::string& path) {
  if (tolp::ends_with(path, ".gz")) return FastqCodec::gzip;
  if (tolp::ends_with(path, ".zst")) return FastqCodec::zstd;
  return FastqCodec::plain;
}

}  // namespace tolp_internal
