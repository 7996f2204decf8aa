// The text encoding of a FASTQ output path, decided by its ending: gzip
// (written as BGZF), Zstandard, or plain text.
#ifndef TOLP_IO_FASTQ_FORMAT_H
#define TOLP_IO_FASTQ_FORMAT_H

#include <string>

namespace tolp_internal {

enum class FastqCodec { plain, gzip, zstd };

struct FastqEncoding {
  FastqCodec codec = FastqCodec::plain;
  int level = 1;  // reaches only the compressing codecs
};

// ".gz" is gzip, ".zst" Zstandard, anything else plain (format_of).
FastqCodec fastq_codec_of(const std::string& path);

}  // namespace tolp_internal

#endif
