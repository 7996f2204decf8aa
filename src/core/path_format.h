// What a path holds, decided once from its ending (in any letter case):
// FASTQ text (plain, gzip or Zstandard), a .tolp container file or a key
// of the in-memory store. Every decision that depends on a path's format
// asks here, so readers, writers and the engine never disagree.
#ifndef TOLP_CORE_PATH_FORMAT_H
#define TOLP_CORE_PATH_FORMAT_H

#include <string>

namespace tolp_internal {

enum class PathFormat { fastq, fastq_gzip, fastq_zstd, tolp_file, mem_key };

// ".gz", ".zst", ".tolp", ".mem"; anything else is plain FASTQ.
PathFormat format_of(const std::string& path);

// Written and read as container blocks rather than FASTQ text.
inline bool is_block_format(PathFormat format) {
  return format == PathFormat::tolp_file || format == PathFormat::mem_key;
}
inline bool is_mem_key(const std::string& path) { return format_of(path) == PathFormat::mem_key; }

// A named pipe by convention (".fifo"): opened as it is, never replaced.
bool is_fifo_path(const std::string& path);

// Suffix test ignoring ASCII letter case.
bool ends_with_ignoring_case(const std::string& s, const std::string& suffix);

}  // namespace tolp_internal

#endif
