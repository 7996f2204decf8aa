/*
 * Derives the codec and the record layout of an output from its path by two separate lookups,
 * neither of which uses the other's result.
 */
#include "io/fastq_format.h"

#include "core/path_format.h"
#include "core/sequence.h"

namespace tolp_internal {

FastqCodec fastq_codec_of(const std::string& path) {
  switch (text_compression_of(format_of(path))) {
    case TextCompression::gzip:
      return FastqCodec::gzip;
    case TextCompression::zstd:
      return FastqCodec::zstd;
    case TextCompression::none:
      // Uncompressed text leaves the switch for the plain return below.
      break;
  }
  return FastqCodec::plain;
}

RecordLayout record_layout_of(const std::string& path) {
  return is_fasta_path(path) ? RecordLayout::fasta : RecordLayout::fastq;
}

}  // namespace tolp_internal
