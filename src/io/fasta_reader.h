// Reads FASTA records from the decoded text of another reader (plain,
// gzip or Zstandard): a '>' header line (name and comment, kept whole as
// the read's name), then the sequence on any number of lines, joined. The
// reads have an empty quality. The sequence grows in the read's own string
// a line at a time, so memory stays bounded by the block's reads as for
// FASTQ, however the sequence is wrapped.
#ifndef TOLP_IO_FASTA_READER_H
#define TOLP_IO_FASTA_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/reader.h"

namespace tolp_internal {

// What a FASTA record must be; every message goes on with the input and
// the line (fastq_fault).
constexpr const char* kInvalidFastaStart = "FASTA input does not start with '>': ";
constexpr const char* kFastaNoName = "FASTA header without a name";
constexpr const char* kFastaNulByte = "NUL byte in FASTA record";

class FastaReader : public IReader {
 public:
  // `text` delivers the decoded bytes of `source` (the path).
  FastaReader(std::string source, std::unique_ptr<IReader> text);

  size_t read(char* buffer, size_t length) override { return text_->read(buffer, length); }
  bool read_line(std::string& line) override { return text_->read_line(line); }
  // Empty lines are no bases: they may stand anywhere after the first
  // header, and an input of only empty lines has no records.
  void read_block(std::vector<tolp::Read>& reads, size_t n) override;
  uint64_t bytes_consumed() const override { return text_->bytes_consumed(); }
  bool has_qualities() const override { return false; }

 private:
  // Fills `read` with the next record; false at the end of the input.
  bool next_record(tolp::Read& read);
  // Takes lines up to the first header; false when none comes.
  bool find_first_header();
  void check_no_nul(const std::string& line, size_t line_number) const;

  std::unique_ptr<IReader> text_;
  bool started_ = false;
  bool has_header_ = false;  // header_ holds the next record's header line
  std::string header_;
  size_t header_line_ = 0;
  std::string line_;  // reused for the lines before the first header
  // Length of the sequence after each of its lines, to name the line of a
  // NUL byte found in the whole sequence.
  std::vector<size_t> sequence_ends_;
  size_t lines_ = 0;  // lines taken from text_
};

}  // namespace tolp_internal

#endif
