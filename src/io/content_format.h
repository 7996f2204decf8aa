// What a file named as plain FASTQ really holds, told by its first bytes:
// a gzip, Zstandard or .tolp file keeps its format under any name, so a
// compressed file saved as reads.fastq still reads as its reads.
#ifndef TOLP_IO_CONTENT_FORMAT_H
#define TOLP_IO_CONTENT_FORMAT_H

#include <string>

#include "core/path_format.h"

namespace tolp_internal {

// fastq_gzip, fastq_zstd or tolp_file when a regular file at `path`
// begins with that format's signature; fastq otherwise, and for anything
// that is not a regular file (a pipe or a terminal cannot be rewound after
// a peek) or cannot be opened (the plain reader reports why).
PathFormat format_of_content(const std::string& path);

}  // namespace tolp_internal

#endif
