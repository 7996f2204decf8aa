#include "io/fastq_encoder.h"

#include <cstring>

#include "io/bgzf.h"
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
  std::string text;
  append_fastq_text(reads, text);
  if (encoding.codec == FastqCodec::plain) return text;
  std::string encoded;
  if (encoding.codec == FastqCodec::gzip)
    bgzf_compress(text.data(), text.size(), encoding.level, parallel, encoded);
  else
    zstd_compress_frames(text.data(), text.size(), encoding.level, parallel, encoded);
  return encoded;
}

}  // namespace tolp_internal
