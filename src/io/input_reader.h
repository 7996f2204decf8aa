// Owning holder of the reader for one input path, chosen by its ending
// (.sam, .bam and .cram through htslib; a file named as plain FASTQ or
// FASTA, a pipe or standard input among them: its format by its first
// bytes, read once (io/content_format.h), FASTA too for a stream; FASTA
// puts a FastaReader over the decoded text).
#ifndef TOLP_IO_INPUT_READER_H
#define TOLP_IO_INPUT_READER_H

#include <memory>
#include <string>

#include "io/reader.h"

namespace tolp_internal {

class InputReader {
 public:
  // `parallel_decode` lets a reader decode on oneTBB's workers where its
  // format allows (BGZF gzip input); the others ignore it.
  explicit InputReader(const std::string& path, bool parallel_decode = false);
  // Takes over a reader built elsewhere (the engines' .mem readers).
  explicit InputReader(std::unique_ptr<IReader> reader) : reader_(std::move(reader)) {}
  InputReader(InputReader&&) noexcept = default;
  InputReader& operator=(InputReader&&) noexcept = default;
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  IReader& reader() { return *reader_; }
  const IReader& reader() const { return *reader_; }
  IReader* operator->() { return reader_.get(); }

 private:
  std::unique_ptr<IReader> reader_;
};

}  // namespace tolp_internal

#endif
