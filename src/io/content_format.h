// What an input named as plain FASTQ really holds, told by its first
// bytes: a gzip, Zstandard or .tolp file keeps its format under any name,
// and so do BAM, CRAM and SAM (by the "@HD" line that opens a SAM
// header), so a compressed file saved as reads.fastq, or sent through
// standard input or a pipe, still reads as its reads. FASTA text starts
// with '>'; inside gzip or Zstandard its first decoded byte tells, as
// "BAM\1" does for BAM (whose BGZF is gzip).
#ifndef TOLP_IO_CONTENT_FORMAT_H
#define TOLP_IO_CONTENT_FORMAT_H

#include <cstddef>
#include <string>

#include "core/path_format.h"

namespace tolp_internal {

// How many first bytes format_of_head needs to tell every uncompressed
// format apart.
inline constexpr size_t kContentHeadSize = 4;
// The most first bytes content_head_size ever asks for: more than any
// BGZF member or Zstandard block, so whatever compresses the first
// decoded bytes lies within.
inline constexpr size_t kMaxContentHeadSize = size_t{1} << 18;

// How many first bytes format_of_head needs given the first ones in
// `head` (at least kContentHeadSize of them, unless the input is
// shorter): more than head.size() only for a compressed head whose first
// decoded bytes are not in it yet. Ask again after reading that many.
size_t content_head_size(const std::string& head);

// fastq_gzip, fastq_zstd, tolp_file, cram, sam or fasta when `head` (the
// first bytes of an input) begins with that format's signature; within
// gzip, bam, sam or fasta_gzip when the decoded text begins with theirs,
// within Zstandard fasta_zstd; fastq otherwise, also for a head too short
// to hold any signature (the FASTQ reader then says what is wrong with it).
PathFormat format_of_head(const std::string& head);

// Throws a FormatError naming `path` when `head` begins with the signature
// of a compression that is not read (bzip2, xz), which would otherwise
// fail as a FASTQ record whose name line is binary.
void refuse_unread_compression(const std::string& head, const std::string& path);

}  // namespace tolp_internal

#endif
