#include "io/fastq_format.h"

#include "core/path_format.h"
#include "core/sequence.h"

namespace tolp_internal {

FastqCodec fastq_codec_of(const std::string& path) {
  switch (format_of(path)) {
    case PathFormat::fastq_gzip:
      return FastqCodec::gzip;
    case PathFormat::fastq_zstd:
      return FastqCodec::zstd;
    default:
      return FastqCodec::plain;
  }
}

}  // namespace tolp_internal
