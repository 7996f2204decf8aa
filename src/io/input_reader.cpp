#include "io/input_reader.h"

#include <stdexcept>

#include <sys/stat.h>

#include "container/container_reader.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/path_format.h"
#include "core/sequence.h"
#include "io/content_format.h"
#include "io/fasta_reader.h"
#include "io/gzip_reader.h"
#include "io/peeked_file.h"
#include "io/plain_reader.h"
#include "io/stream_handles.h"
#include "io/zstd_reader.h"

namespace tolp_internal {

namespace {

bool is_regular_file(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The records of decoded text: FASTQ as the text reader parses them, or
// FASTA parsed from its lines.
std::unique_ptr<IReader> as_records(std::unique_ptr<IReader> text, const std::string& path,
                                    bool fasta) {
  if (!fasta) return text;
  return std::make_unique<FastaReader>(path, std::move(text));
}

// A file named as plain FASTQ or FASTA: opened once and read as what its
// first bytes show, the decoder starting from the bytes looked at.
std::unique_ptr<IReader> open_by_content(const std::string& path, bool parallel_decode,
                                         bool fasta) {
  if (is_fifo_path(path) && !tolp_fifo_supported())
    throw ArgumentError("FIFO inputs are unavailable on this platform");
  PeekedFile peeked = peek_file(path, kContentHeadSize, "plain open failed: " + path);
  switch (format_of_head(peeked.head)) {
    case PathFormat::fastq_gzip:
      return as_records(std::make_unique<GzipReader>(path, std::move(peeked), parallel_decode),
                        path, fasta);
    case PathFormat::fastq_zstd:
      return as_records(std::make_unique<ZstdReader>(path, std::move(peeked), kStreamBufferSize,
                                                     parallel_decode),
                        path, fasta);
    case PathFormat::tolp_file:
      // The container reader opens the file by its name, which a stream
      // read from already cannot give again.
      if (!is_regular_file(path))
        throw OpenError("a .tolp file cannot be read from a stream (standard input or a pipe): " +
                            path + "; give the file itself",
                        path);
      return std::make_unique<ContainerFileReader>(path);
    default:
      return as_records(std::make_unique<PlainReader>(path, std::move(peeked), parallel_decode),
                        path, fasta);
  }
}

// The ending decides, except for a file named as plain FASTQ or FASTA.
std::unique_ptr<IReader> open_reader(const std::string& path, bool parallel_decode) {
  const PathFormat format = format_of(path);
  const bool fasta = is_fasta(format);
  switch (format) {
    case PathFormat::tolp_file:
      return std::make_unique<ContainerFileReader>(path);
    case PathFormat::fastq_gzip:
    case PathFormat::fasta_gzip:
      return as_records(std::make_unique<GzipReader>(path, parallel_decode), path, fasta);
    case PathFormat::fastq_zstd:
    case PathFormat::fasta_zstd:
      return as_records(std::make_unique<ZstdReader>(path, kStreamBufferSize, parallel_decode),
                        path, fasta);
    case PathFormat::sam:
    case PathFormat::bam:
    case PathFormat::cram:
      throw ArgumentError("SAM, BAM and CRAM inputs are not read yet: " + path);
    case PathFormat::fastq:
    case PathFormat::fasta:
    case PathFormat::mem_key:
      break;
  }
  return open_by_content(path, parallel_decode, fasta);
}

}  // namespace

InputReader::InputReader(const std::string& path, bool parallel_decode)
    : reader_(open_reader(path, parallel_decode)) {}

}  // namespace tolp_internal
