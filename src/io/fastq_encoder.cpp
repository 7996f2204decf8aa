#include "io/fastq_encoder.h"

#include "io/bgzf.h"
#include "io/fastq_text.h"
#include "io/zstd_frames.h"

namespace tolp_internal {

void append_fastq_text(const std::vector<tolp::Read>& reads, std::string& text) {
  const FastqText fastq(reads);
  const size_t at = text.size();
  text.resize(at + fastq.size());
  fastq.copy(0, fastq.size(), &text[at]);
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
