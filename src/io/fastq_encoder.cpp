/*
 * Turns a block of reads into the bytes an output appends. The overloads taking reads wrap them in
 * a FastqText, and the overload taking a FastqText picks the codec and either copies the text or
 * compresses it. No state is kept between calls.
 */
#include "io/fastq_encoder.h"

#include "io/bgzf.h"
#include "io/fastq_text.h"
#include "io/zstd_frames.h"

namespace tolp_internal {

namespace {

// Grows `text` once and formats in place behind what it already holds. With no records, &text[at]
// points at the string's terminator and copy returns at length 0 without touching it.
void append_text(const FastqText& fastq, std::string& text) {
  const size_t at = text.size();
  text.resize(at + fastq.size());
  fastq.copy(0, fastq.size(), &text[at]);
}

}  // namespace

void append_fastq_text(const std::vector<tolp::Read>& reads, std::string& text) {
  append_text(FastqText(reads), text);
}

void append_fastq_text(const ReadPointers& reads, std::string& text) {
  append_text(FastqText(reads), text);
}

std::string encode_fastq_block(const FastqText& text, const FastqEncoding& encoding,
                               bool parallel) {
  std::string encoded;
  switch (encoding.codec) {
    case FastqCodec::plain:
      append_text(text, encoded);
      break;
    case FastqCodec::gzip:
      bgzf_compress(text, encoding.level, parallel, encoded);
      break;
    case FastqCodec::zstd:
      zstd_compress_frames(text, encoding.level, parallel, encoded);
      break;
  }
  return encoded;
}

std::string encode_fastq_block(const std::vector<tolp::Read>& reads,
                               const FastqEncoding& encoding, bool parallel) {
  // The temporary FastqText only refers to `reads`; it lives until the inner call has returned its
  // bytes.
  return encode_fastq_block(FastqText(reads, encoding.layout), encoding, parallel);
}

std::string encode_fastq_block(const ReadPointers& reads, const FastqEncoding& encoding,
                               bool parallel) {
  return encode_fastq_block(FastqText(reads, encoding.layout), encoding, parallel);
}

}  // namespace tolp_internal
