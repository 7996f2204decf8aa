// BGZF, the blocked gzip layout of genomics tools: a series of complete
// gzip members of at most 64 KiB each, every one carrying its compressed
// size in a "BC" extra field, closed by a fixed empty member. Any gzip
// reader decodes it as one stream; indexers and parallel decoders can jump
// from member to member without inflating.
#ifndef TOLP_IO_BGZF_H
#define TOLP_IO_BGZF_H

#include <cstddef>
#include <string>

#include "io/fastq_text.h"

namespace tolp_internal {

// Text bytes per member. With this much input even a stored (level 0)
// member fits the 16-bit size field, so every member can be written.
constexpr size_t kBgzfTextPerMember = 0xff00;
// Largest whole member, header and trailer included.
constexpr size_t kBgzfMaxMemberSize = 65536;

// Appends the members of `text` to `out`, cut every kBgzfTextPerMember
// bytes, compressed by libdeflate at `level` (1 to 12; 0 stores). With
// `parallel` the members are compressed on oneTBB's threads; the bytes are
// the same either way. Empty text appends nothing.
void bgzf_compress(const char* text, size_t size, int level, bool parallel, std::string& out);
// The same for the FASTQ text of a block, formatted piece by piece.
void bgzf_compress(const FastqText& text, int level, bool parallel, std::string& out);

// The 28-byte empty member that ends a BGZF file.
const std::string& bgzf_eof_member();

}  // namespace tolp_internal

#endif
