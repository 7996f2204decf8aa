#include "io/fastq_writer.h"

#include <algorithm>
#include <stdexcept>

#include "core/errors.h"
#include "core/options.h"
#include "core/path_format.h"
#include "core/sequence.h"
#include "io/bam_writer.h"
#include "io/fastq_encoder.h"
#include "io/bgzf.h"
#include "io/fastq_text.h"
#include "io/zstd_frames.h"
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
    throw ArgumentError("FIFO outputs are unavailable on this platform");
  return std::make_unique<PlainWriter>(path);
}

}  // namespace

FastqWriter::FastqWriter(const std::string& path, int level, unsigned segments)
    : encoding_{fastq_codec_of(path), level, record_layout_of(path)} {
  if (format_of(path) == PathFormat::bam)
    bam_ = std::make_unique<BamWriter>(path, level, segments);
  else
    writer_ = open_writer(path, level);
}

FastqWriter::FastqWriter(FastqWriter&&) noexcept = default;
FastqWriter& FastqWriter::operator=(FastqWriter&&) noexcept = default;
FastqWriter::~FastqWriter() = default;

void FastqWriter::compress_on(int threads) {
  if (bam_) bam_->compress_on(threads);
}

void FastqWriter::write_block(const std::vector<tolp::Read>& reads) {
  if (bam_) {
    for (const tolp::Read& read : reads) bam_->write(read);
    return;
  }
  if (!reads.empty()) write_text(FastqText(reads, encoding_.layout));
  end_block();
}

void FastqWriter::write_block(const ReadPointers& reads) {
  write_piece(reads);
  end_block();
}

void FastqWriter::write_piece(const ReadPointers& reads) {
  if (bam_) {
    for (const tolp::Read* read : reads) bam_->write(*read);
    return;
  }
  if (!reads.empty()) write_text(FastqText(reads, encoding_.layout));
}

void FastqWriter::end_block() {
  if (!bam_) encode_pending();
}

void FastqWriter::close() {
  if (bam_) {
    bam_->close();
    return;
  }
  end_block();
  while (writer_->has_pending()) writer_->flush();
  writer_->close();
}

void FastqWriter::commit() {
  if (bam_)
    bam_->commit();
  else
    writer_->commit();
}

void FastqWriter::discard() noexcept {
  if (bam_)
    bam_->discard();
  else
    writer_->discard();
}

// Members and frames are fixed slices of a block's text (the last one
// shorter), so encoding each slice once it is whole, and the rest at the
// block's end, gives the bytes of encoding the whole text at once.
void FastqWriter::encode_pending() {
  if (pending_.empty()) return;
  if (encoding_.codec == FastqCodec::gzip) {
    std::string members;
    bgzf_compress(pending_.data(), pending_.size(), encoding_.level, false, members);
    write_encoded(members);
  } else {
    write_encoded(zstd_checksummed_frame(pending_.data(), pending_.size(), encoding_.level));
  }
  pending_.clear();
}

void FastqWriter::write_text(const FastqText& text) {
  if (encoding_.codec != FastqCodec::plain) {
    const size_t unit =
        encoding_.codec == FastqCodec::gzip ? kBgzfTextPerMember : kZstdTextPerFrame;
    for (size_t at = 0; at < text.size();) {
      const size_t take = std::min(unit - pending_.size(), text.size() - at);
      const size_t end = pending_.size();
      pending_.resize(end + take);
      text.copy(at, take, &pending_[end]);
      at += take;
      if (pending_.size() == unit) encode_pending();
    }
    return;
  }
  // Plain text goes out through a reused piece: the block's text is never
  // held whole, so no large buffer is allocated, zeroed and freed per block.
  // The piece belongs to the thread, not the output, as it holds nothing
  // between calls: a run with many outputs (one per barcode) keeps one per
  // thread instead of one per output.
  thread_local std::string piece;
  piece.resize(kPlainPiece);
  for (size_t at = 0; at < text.size(); at += kPlainPiece) {
    const size_t length = std::min(kPlainPiece, text.size() - at);
    text.copy(at, length, &piece[0]);
    writer_->write(piece.data(), length);
  }
}

}  // namespace tolp_internal
