// The bytes of one block of reads in a FASTQ output, as a pure function of
// the reads and the encoding. Every engine appends these bytes in block
// order, serially or after encoding blocks on worker threads, so an
// output's bytes never depend on the engine or the thread count.
#ifndef TOLP_IO_FASTQ_ENCODER_H
#define TOLP_IO_FASTQ_ENCODER_H

#include <string>
#include <vector>

#include "core/read.h"
#include "io/fastq_format.h"
#include "io/fastq_text.h"

namespace tolp_internal {

// Appends each read as one four-line FASTQ record.
void append_fastq_text(const std::vector<tolp::Read>& reads, std::string& text);
void append_fastq_text(const ReadPointers& reads, std::string& text);

// Plain: the text. gzip: its BGZF members, without the end-of-file member
// (the writer adds that once, at close). Zstandard: checksummed frames.
// With `parallel` the compression runs on oneTBB's threads.
std::string encode_fastq_block(const FastqText& text, const FastqEncoding& encoding,
                               bool parallel);
std::string encode_fastq_block(const std::vector<tolp::Read>& reads,
                               const FastqEncoding& encoding, bool parallel);
std::string encode_fastq_block(const ReadPointers& reads, const FastqEncoding& encoding,
                               bool parallel);

}  // namespace tolp_internal

#endif
