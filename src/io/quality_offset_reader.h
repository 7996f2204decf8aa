// The records of a FASTQ text input with Phred+33 qualities whatever the
// input's encoding: a reader over the text reader that finds the encoding
// from the input's first records (or is told it) and converts Phred+64
// qualities as the blocks pass.
//
// The rule that decides: Phred+64 only when the first records hold no
// quality character below ';' (59, the lowest of Solexa+64) and at least
// one above 'K' (75). Phred+33 files of Illumina 1.8 and later stop at 'J'
// (Q41) or 'K' (Q42), and one whose first reads are all of high quality has
// none above 'K', so it stays Phred+33: a guess never turns Phred+33 scores
// into wrong ones; an input too short to tell stays Phred+33 as well.
// ShortRead's "Auto" decides alike from its first 10000 records but takes
// 'K' as Phred+64; FastQC looks at the lowest character alone, so it calls
// a Phred+33 file of qualities 'A'..'J' Phred+64.
//
// Phred+64 becomes Phred+33 by taking 31 from every quality byte. Solexa+64
// is read as Phred+64, as ShortRead does (its scores equal Phred's from
// about 10 up); its negative scores, ';' to '?', become 0 ('!'), which is
// as low as Phred+33 goes. A byte below ';' in an input read as Phred+64 (a
// file whose first records looked like Phred+64, or one given as Phred+64)
// is a FormatError naming the input and the line, never a wrong score.
#ifndef TOLP_IO_QUALITY_OFFSET_READER_H
#define TOLP_IO_QUALITY_OFFSET_READER_H

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/quality_encoding.h"
#include "io/read_cache.h"
#include "io/reader.h"

namespace tolp_internal {

// The first records the encoding of a file is found from: as many as
// ShortRead looks at, fewer when they hold more bases than the second bound
// (long reads), so the look costs little memory. A stream (a pipe, standard
// input) is never read ahead of the reads asked for, since its writer may
// wait for them to be taken: its encoding is found from the first block.
constexpr size_t kEncodingSampleReads = 10000;
constexpr uint64_t kEncodingSampleBases = 4000000;

// The encoding the qualities of `reads` show by the rule above: phred64 or
// phred33.
QualityEncoding detected_quality_encoding(const std::vector<tolp::Read>& reads);

// Makes the Phred+64 qualities of reads[from], ... Phred+33, one pass over
// their bytes. `first_record` is the 0-based number of reads[from] in the
// input `source`; `how` says why it is read as Phred+64, for the message.
// A read with a byte below ';' throws a FormatError naming the source and
// the read's quality line, after cutting `reads` before it (the reads
// before it are converted).
void convert_phred64(std::vector<tolp::Read>& reads, size_t from, uint64_t first_record,
                     const std::string& source, const char* how);

// `text` (the records of FASTQ text read from `source`) read with
// `encoding`: itself for phred33, else a QualityOffsetReader over it.
// `stream`: `source` is a pipe or standard input, not a file.
std::unique_ptr<IReader> with_quality_encoding(std::unique_ptr<IReader> text,
                                               const std::string& source,
                                               QualityEncoding encoding, bool stream);

class QualityOffsetReader : public IReader {
 public:
  // `encoding` is automatic (found from the first records) or phred64.
  QualityOffsetReader(std::string source, std::unique_ptr<IReader> text,
                      QualityEncoding encoding, bool stream);

  // Blocks of reads with Phred+33 qualities, failing where the text reader
  // fails and at the first byte below the Phred+64 range.
  void read_block(std::vector<tolp::Read>& reads, size_t n) override;
  // Bytes and lines are the text's own, unconverted.
  size_t read(char* buffer, size_t length) override { return text_->read(buffer, length); }
  bool read_line(std::string& line) override { return text_->read_line(line); }
  uint64_t bytes_consumed() const override { return text_->bytes_consumed(); }
  uint64_t records_delivered() const override { return text_->records_delivered(); }

  // The encoding read with; automatic until the first block was asked for.
  QualityEncoding encoding() const { return encoding_; }

 protected:
  bool last_line_ended() const override { return IReader::last_line_ended(*text_); }

 private:
  // Takes the first records into sample_ (for a stream, the `asked` ones)
  // and settles encoding_ from them.
  void take_sample(size_t asked);
  // Reads the next `n` records of the text into `reads`, converted.
  void read_converted(std::vector<tolp::Read>& reads, size_t n);
  const char* how() const;

  std::unique_ptr<IReader> text_;
  QualityEncoding encoding_;
  bool stream_;
  bool detected_ = false;       // encoding_ was found, not given
  bool sampled_ = false;        // take_sample has run
  ReadCache sample_;            // the first records, handed out first
  uint64_t records_read_ = 0;   // records taken from the text so far
};

}  // namespace tolp_internal

#endif
