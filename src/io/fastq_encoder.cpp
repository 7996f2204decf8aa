#include "io/fastq_encoder.h"

#include <cstring>

#include "io/bgzf.h"
#include "io/fastq_text.h"
#include "io/zstd_frames.h"

namespace tolp_internal {

void append_fastq_text(const std::vector<tolp::Read>& reads, std::string& text) {
  size_t size = 0;
  for (const tolp::Read& read : reads)
    size += read.name.size() + read.sequence.size() + read.quality.size() + 6;
  size_t at = text.size();
  text.resize(at + size);
  char* out = &text[0];
  auto put = [&](const std::string& field) {
    std::memcpy(out + at, field.data(), field.size());
    at += field.size();
  };
  for (const tolp::Read& read : reads) {
    out[at++] = '@';
    put(read.name);
    out[at++] = '\n';
    put(read.sequence);
    out[at++] = '\n';
    out[at++] = '+';
    out[at++] = '\n';
    put(read.quality);
    out[at++] = '\n';
  }
}

std::string encode_fastq_block(const std::vector<tolp::Read>& reads,
                               const FastqEncoding& encoding, bool parallel) {
  std::string encoded;
  switch (encoding.codec) {
    case FastqCodec::plain:
      append_fastq_text(reads, encoded);
      break;
    case FastqCodec::gzip:
      bgzf_compress(FastqText(reads), encoding.level, parallel, encoded);
      break;
    case FastqCodec::zstd:
      zstd_compress_frames(FastqText(reads), encoding.level, parallel, encoded);
      break;
  }
  return encoded;
}

}  // namespace tolp_internal
