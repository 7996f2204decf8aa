#include "io/multi_writer.h"

#include <algorithm>
#include <stdexcept>

#include "core/options.h"
#include "core/path_format.h"
#include "core/sequence.h"
#include "io/fastq_encoder.h"
#include "io/fastq_text.h"
#include "io/gzip_writer.h"
#include "io/plain_writer.h"
#include "io/stream_handles.h"
#include "io/zstd_writer.h"

namespace tolp_internal {

namespace {

// The first ending that claims the path wins; anything unclaimed is plain.
std::unique_ptr<IWriter> open_writer(const std::string& path, int level) {
  switch (fastq_codec_of(path)) {
    case FastqCodec::gzip:
      return std::make_unique<GzipWriter>(path, level, kStreamBufferSize);
    case FastqCodec::zstd:
      return std::make_unique<ZstdWriter>(path, level, kStreamBufferSize);
    case FastqCodec::plain:
      break;
  }
  // Refused before anything is opened, so a failed call creates no file.
  if (is_fifo_path(path) && !tolp_fifo_supported())
    throw std::runtime_error("FIFO outputs are unavailable on this platform");
  return std::make_unique<PlainWriter>(path);
}

}  // namespace

MultiWriter::MultiWriter(const std::string& path, int level)
    : writer_(open_writer(path, level)), encoding_{fastq_codec_of(path), level} {}

void MultiWriter::write_block(const std::vector<tolp::Read>& reads) {
  if (!reads.empty()) write_text(FastqText(reads));
}

void MultiWriter::write_block(const ReadPointers& reads) {
  if (!reads.empty()) write_text(FastqText(reads));
}

void MultiWriter::write_text(const FastqText& text) {
  if (encoding_.codec != FastqCodec::plain) {
    write_encoded(encode_fastq_block(text, encoding_, false));
    return;
  }
  // Plain text goes out through one reused piece: the block's text is never
  // held whole, so no large buffer is allocated, zeroed and freed per block.
  piece_.resize(kPlainPiece);
  for (size_t at = 0; at < text.size(); at += kPlainPiece) {
    const size_t length = std::min(kPlainPiece, text.size() - at);
    text.copy(at, length, &piece_[0]);
    writer_->write(piece_.data(), length);
  }
}

}  // namespace tolp_internal
