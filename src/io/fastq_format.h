// The text encoding of a FASTQ or FASTA output path, decided by its
// ending: gzip (written as BGZF), Zstandard, or plain text, and the record
// layout (four-line FASTQ or two-line FASTA).
#ifndef TOLP_IO_FASTQ_FORMAT_H
#define TOLP_IO_FASTQ_FORMAT_H

#include <string>

namespace tolp_internal {

enum class FastqCodec { plain, gzip, zstd };

// FASTA records are '>' + name, then the whole sequence on one line; their
// qualities are dropped.
enum class RecordLayout { fastq, fasta };

struct FastqEncoding {
  FastqCodec codec = FastqCodec::plain;
  int level = 1;  // reaches only the compressing codecs
  RecordLayout layout = RecordLayout::fastq;
};

// ".gz" is gzip, ".zst" Zstandard, anything else plain (format_of).
FastqCodec fastq_codec_of(const std::string& path);
// FASTA for the FASTA endings (format_of), FASTQ otherwise.
RecordLayout record_layout_of(const std::string& path);

}  // namespace tolp_internal

#endif
