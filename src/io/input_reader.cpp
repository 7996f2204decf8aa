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
#include "io/hts_reader.h"
#include "io/peeked_file.h"
#include "io/plain_reader.h"
#include "io/quality_offset_reader.h"
#include "io/stream_handles.h"
#include "io/zstd_reader.h"

namespace tolp_internal {

namespace {

bool is_regular_file(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The records of decoded text: FASTQ as the text reader parses them, with
// the qualities made Phred+33 as the quality_encoding option says, or FASTA
// parsed from its lines.
std::unique_ptr<IReader> as_records(std::unique_ptr<IReader> text, const std::string& path,
                                    bool fasta) {
  if (!fasta)
    return with_quality_encoding(std::move(text), path, quality_encoding_option(),
                                 !is_regular_file(path));
  return std::make_unique<FastaReader>(path, std::move(text));
}

// Opens `path` once and reads as many first bytes as its format needs to
// be told (content_format.h).
PeekedFile peek_content(const std::string& path) {
  PeekedFile peeked = peek_file(path, kContentHeadSize, "plain open failed: " + path);
  for (size_t wanted = content_head_size(peeked.head); wanted > peeked.head.size();
       wanted = content_head_size(peeked.head)) {
    const size_t had = peeked.head.size();
    peek_more(peeked, wanted);
    if (peeked.head.size() == had) break;  // the input ended
  }
  return peeked;
}

// A file named as plain FASTQ or FASTA: opened once and read as what its
// first bytes show, the decoder starting from the bytes looked at. A
// stream holding FASTA is read as FASTA; a file keeps the records its name
// gives, so the operations that need qualities can refuse a FASTA path
// before opening it.
std::unique_ptr<IReader> open_by_content(const std::string& path, bool parallel_decode,
                                         bool named_fasta) {
  if (is_fifo_path(path) && !tolp_fifo_supported())
    throw ArgumentError("FIFO inputs are unavailable on this platform");
  PeekedFile peeked = peek_content(path);
  refuse_unread_compression(peeked.head, path);
  const PathFormat content = format_of_head(peeked.head);
  // Standard input redirected from a file is a file, but its name says
  // nothing of what it holds either.
  const bool unnamed = !is_regular_file(path) || path.rfind("/dev/", 0) == 0;
  const bool fasta = named_fasta || (unnamed && is_fasta(content));
  switch (content) {
    case PathFormat::fastq_gzip:
    case PathFormat::fasta_gzip:
      return as_records(std::make_unique<GzipReader>(path, std::move(peeked), parallel_decode),
                        path, fasta);
    case PathFormat::fastq_zstd:
    case PathFormat::fasta_zstd:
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
    case PathFormat::sam:
    case PathFormat::bam:
    case PathFormat::cram:
      return std::make_unique<HtsReader>(path, std::move(peeked), parallel_decode);
    case PathFormat::fastq:
    case PathFormat::fasta:
    case PathFormat::mem_key:
      break;
  }
  return as_records(std::make_unique<PlainReader>(path, std::move(peeked), parallel_decode), path,
                    fasta);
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
      return std::make_unique<HtsReader>(path, parallel_decode);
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
