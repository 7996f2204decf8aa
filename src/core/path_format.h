// What a path holds, decided once from its ending (in any letter case):
// FASTQ or FASTA text (plain, gzip or Zstandard), SAM, BAM or CRAM records,
// a .tolp container file or a key of the in-memory store. Every decision that depends on a path's
// format asks here, so readers, writers and the engine never disagree.
#ifndef TOLP_CORE_PATH_FORMAT_H
#define TOLP_CORE_PATH_FORMAT_H

#include <string>
#include <vector>

namespace tolp_internal {

// Text formats carry their compression in the enumerator, so one switch
// sees every kind of file; text_compression_of and is_fasta split them.
enum class PathFormat {
  fastq,
  fastq_gzip,
  fastq_zstd,
  fasta,
  fasta_gzip,
  fasta_zstd,
  sam,
  bam,
  cram,
  tolp_file,
  mem_key
};

// ".tolp", ".mem", ".sam", ".bam", ".cram"; ".fa", ".fasta", ".fna" (each also with ".gz" or ".zst"
// after it) are FASTA; other ".gz" and ".zst" are compressed FASTQ;
// anything else is plain FASTQ.
PathFormat format_of(const std::string& path);

// How the text of a FASTQ or FASTA path is compressed (none for the block
// formats, which compress inside their blocks).
enum class TextCompression { none, gzip, zstd };
TextCompression text_compression_of(PathFormat format);

// Records without qualities: one '>' header line, then the sequence.
inline bool is_fasta(PathFormat format) {
  return format == PathFormat::fasta || format == PathFormat::fasta_gzip ||
         format == PathFormat::fasta_zstd;
}
inline bool is_fasta_path(const std::string& path) { return is_fasta(format_of(path)); }

// Records of the alignment formats, read and written through htslib.
inline bool is_alignment_format(PathFormat format) {
  return format == PathFormat::sam || format == PathFormat::bam || format == PathFormat::cram;
}

// Written and read as container blocks rather than text.
inline bool is_block_format(PathFormat format) {
  return format == PathFormat::tolp_file || format == PathFormat::mem_key;
}
inline bool is_mem_key(const std::string& path) { return format_of(path) == PathFormat::mem_key; }

// For an operation that reads qualities: throws ArgumentError naming the
// first FASTA input ("... has no qualities: <path>"), before anything is
// opened. `operation` begins the message.
void require_qualities(const std::vector<std::string>& inputs, const std::string& operation);
// The ArgumentError of require_qualities for the input at `path`, for the
// checks that learn only once it is open that it has no qualities.
[[noreturn]] void refuse_missing_qualities(const std::string& operation, const std::string& path);

// A named pipe by convention (".fifo"): opened as it is, never replaced.
bool is_fifo_path(const std::string& path);

// Suffix test ignoring ASCII letter case.
bool ends_with_ignoring_case(const std::string& s, const std::string& suffix);

}  // namespace tolp_internal

#endif
