/*
 * Classifies a path by its ending alone, without looking at the file. format_of tests the
 * compression endings first and lets names_fasta judge what stands before them;
 * text_compression_of later recovers the compression from the resulting enumerator. The suffix
 * tests go through ends_with_ignoring_case, which folds only A to Z, so locale plays no part.
 */
#include "core/path_format.h"

#include <cstddef>

#include "core/errors.h"

namespace tolp_internal {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `path` without its last `suffix` characters.
std::string without_suffix(const std::string& path, const std::string& suffix) {
  // The caller must have matched the suffix already: on a shorter path the unsigned subtraction
  // would wrap.
  return path.substr(0, path.size() - suffix.size());
}

bool names_fasta(const std::string& stem) {
  for (const char* ending : {".fa", ".fasta", ".fna"})
    if (ends_with_ignoring_case(stem, ending)) return true;
  return false;
}

}  // namespace

bool ends_with_ignoring_case(const std::string& s, const std::string& suffix) {
  // Without this the offset below would wrap around for a string shorter than the suffix.
  if (suffix.size() > s.size()) return false;
  const size_t offset = s.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i)
    if (lower(s[offset + i]) != lower(suffix[i])) return false;
  return true;
}

PathFormat format_of(const std::string& path) {
  // Only one compression ending is taken off: reads.fa.gz leaves reads.fa and gives fasta_gzip,
  // while reads.bam.gz leaves reads.bam, no FASTA name, and gives fastq_gzip.
  if (ends_with_ignoring_case(path, ".gz"))
    return names_fasta(without_suffix(path, ".gz")) ? PathFormat::fasta_gzip
                                                    : PathFormat::fastq_gzip;
  if (ends_with_ignoring_case(path, ".zst"))
    return names_fasta(without_suffix(path, ".zst")) ? PathFormat::fasta_zstd
                                                     : PathFormat::fastq_zstd;
  if (ends_with_ignoring_case(path, ".tolp")) return PathFormat::tolp_file;
  if (ends_with_ignoring_case(path, ".mem")) return PathFormat::mem_key;
  if (ends_with_ignoring_case(path, ".bam")) return PathFormat::bam;
  if (ends_with_ignoring_case(path, ".cram")) return PathFormat::cram;
  if (ends_with_ignoring_case(path, ".sam")) return PathFormat::sam;
  if (names_fasta(path)) return PathFormat::fasta;
  // Reached by an empty path and by .fifo paths too.
  return PathFormat::fastq;
}

TextCompression text_compression_of(PathFormat format) {
  switch (format) {
    case PathFormat::fastq_gzip:
    case PathFormat::fasta_gzip:
      return TextCompression::gzip;
    case PathFormat::fastq_zstd:
    case PathFormat::fasta_zstd:
      return TextCompression::zstd;
    // Spelled out without a default, so compilers that warn about unhandled enumerators point here
    // when PathFormat grows.
    case PathFormat::fastq:
    case PathFormat::fasta:
    case PathFormat::sam:
    case PathFormat::bam:
    case PathFormat::cram:
    case PathFormat::tolp_file:
    case PathFormat::mem_key:
      break;
  }
  return TextCompression::none;
}

void require_qualities(const std::vector<std::string>& inputs, const std::string& operation) {
  for (const std::string& path : inputs)
    if (is_fasta_path(path)) refuse_missing_qualities(operation, path);
}

void refuse_missing_qualities(const std::string& operation, const std::string& path) {
  throw ArgumentError(operation + " needs base qualities, and a FASTA input has no qualities: " +
                      path);
}

bool is_fifo_path(const std::string& path) { return ends_with_ignoring_case(path, ".fifo"); }

}  // namespace tolp_internal
