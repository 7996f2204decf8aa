// What an input named as plain FASTQ really holds, told by its first
// bytes: a gzip, Zstandard or .tolp file keeps its format under any name,
// so a compressed file saved as reads.fastq, or sent through standard
// input or a pipe, still reads as its reads.
#ifndef TOLP_IO_CONTENT_FORMAT_H
#define TOLP_IO_CONTENT_FORMAT_H

#include <cstddef>
#include <string>

#include "core/path_format.h"

namespace tolp_internal {

// How many first bytes format_of_head needs to tell every format apart.
inline constexpr size_t kContentHeadSize = 4;

// fastq_gzip, fastq_zstd or tolp_file when `head` (the first bytes of an
// input, up to kContentHeadSize) begins with that format's signature;
// fastq otherwise, also for a head too short to hold any signature (the
// FASTQ reader then says what is wrong with it).
PathFormat format_of_head(const std::string& head);

}  // namespace tolp_internal

#endif
