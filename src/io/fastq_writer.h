// Owning holder of the writer of reads for one output path that is not a
// container, chosen by its ending: FASTQ or FASTA text (plain, gzip or
// Zstandard), or unaligned BAM records.
#ifndef TOLP_IO_FASTQ_WRITER_H
#define TOLP_IO_FASTQ_WRITER_H

#include <memory>
#include <string>
#include <vector>

#include "core/read.h"
#include "io/fastq_format.h"
#include "io/fastq_text.h"
#include "io/writer.h"

namespace tolp_internal {

// Kept out of this header, so that only the BAM writer sees htslib.
class BamWriter;

class FastqWriter {
 public:
  // `level` reaches only the compressing writers. `segments` reaches only
  // BAM: the reads of each template, when the path is named once per mate.
  FastqWriter(const std::string& path, int level, unsigned segments = 1);
  FastqWriter(FastqWriter&&) noexcept;
  FastqWriter& operator=(FastqWriter&&) noexcept;
  ~FastqWriter();
  FastqWriter(const FastqWriter&) = delete;
  FastqWriter& operator=(const FastqWriter&) = delete;

  // Appends the block as encode_fastq_block encodes it, on this thread;
  // neither flushes nor closes.
  void write_block(const std::vector<tolp::Read>& reads);
  void write_block(const ReadPointers& reads);
  // The same block given in pieces: the bytes are those of write_block
  // with all of the block's reads. Compressed output holds back text short
  // of a whole member or frame until end_block.
  void write_piece(const ReadPointers& reads);
  void end_block();
  // Appends a block that encode_fastq_block(reads, encoding()) made
  // elsewhere (on a worker thread).
  void write_encoded(const std::string& bytes) { writer_->write_encoded(bytes.data(), bytes.size()); }
  const FastqEncoding& encoding() const { return encoding_; }
  // Plain text and BAM format reads as they write them (BAM compresses
  // on htslib's threads): the engine hands them reads, never blocks
  // encoded ahead with encode_fastq_block.
  bool formats_as_written() const { return bam_ || encoding_.codec == FastqCodec::plain; }
  // Lets a writer that compresses by itself use `threads` threads; the
  // bytes stay the same. Text is compressed by the engine instead.
  void compress_on(int threads);

  // Ends the current block, pushes out everything still pending and
  // closes; the output keeps its temporary name until commit.
  void close();
  void commit();
  // For a failed run; never throws (see IWriter::discard).
  void discard() noexcept;

  // The text writer; text outputs only.
  IWriter& writer() { return *writer_; }
  IWriter* operator->() { return writer_.get(); }

 private:
  void write_text(const FastqText& text);
  void encode_pending();

  static constexpr size_t kPlainPiece = 1 << 20;
  std::unique_ptr<IWriter> writer_;  // text
  std::unique_ptr<BamWriter> bam_;   // or BAM records
  FastqEncoding encoding_;
  std::string pending_;  // compressed output: the block's text not yet encoded
};

}  // namespace tolp_internal

#endif
