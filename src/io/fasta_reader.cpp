/*
 * Turns FASTA text into reads, joining the lines of a record into one sequence and leaving its
 * quality empty. Only the next header or the end of the text closes a record, so next_record reads
 * one line ahead and keeps that header in header_ for the following call.
 */
#include "io/fasta_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/errors.h"
#include "io/fastq_faults.h"

namespace tolp_internal {

FastaReader::FastaReader(std::string source, std::unique_ptr<IReader> text)
    : IReader(std::move(source)), text_(std::move(text)) {}

void FastaReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  fill_block(reads, n, [this](tolp::Read& read) { return next_record(read); });
}

// Blank lines before the first header are skipped but counted; text with nothing else gives no
// records and no fault.
bool FastaReader::find_first_header() {
  while (text_->read_line(line_)) {
    ++lines_;
    if (line_.empty()) continue;
    if (line_[0] != '>')
      throw FormatError(fastq_fault(kInvalidFastaStart + line_.substr(0, line_.find('\0')),
                                    source(), lines_),
                        source());
    header_.swap(line_);
    header_line_ = lines_;
    return true;
  }
  return false;
}

void FastaReader::check_no_nul(const std::string& line, size_t line_number) const {
  if (std::memchr(line.data(), '\0', line.size()) != nullptr)
    throw FormatError(fastq_fault(kFastaNulByte, source(), line_number), source());
}

bool FastaReader::next_record(tolp::Read& read) {
  if (!started_) {
    started_ = true;
    has_header_ = find_first_header();
  }
  if (!has_header_) return false;
  check_no_nul(header_, header_line_);
  // The name must follow '>' directly, so ">" alone and "> r1" are refused.
  if (header_.size() < 2 || header_[1] == ' ' || header_[1] == '\t')
    throw FormatError(fastq_fault(kFastaNoName, source(), header_line_), source());
  read.name.assign(header_, 1, std::string::npos);
  read.quality.clear();
  // Stays false if the text ends before another header, which makes the next call return false.
  has_header_ = false;
  // Each line is appended straight to the sequence from the text's
  // window; a header line found there is moved out again. The sequence is
  // looked at for a NUL byte once, after its last line.
  const size_t first_line = lines_ + 1;
  sequence_ends_.clear();
  read.sequence.clear();
  for (size_t end = 0; text_->append_line(read.sequence); end = read.sequence.size()) {
    ++lines_;
    // For ">r1", "ACGT", "GG", ">r2", `end` is 6 when the sequence reads "ACGTGG>r2"; ">r2" moves
    // to header_ and the sequence is cut back to 6. The size test covers a blank line, which adds
    // no byte to look at.
    if (read.sequence.size() > end && read.sequence[end] == '>') {
      header_.assign(read.sequence, end, std::string::npos);
      read.sequence.resize(end);
      header_line_ = lines_;
      has_header_ = true;
      break;
    }
    sequence_ends_.push_back(read.sequence.size());
  }
  const void* nul = std::memchr(read.sequence.data(), '\0', read.sequence.size());
  if (nul != nullptr) {
    // The line that holds it: the first whose end lies past it.
    const size_t at = static_cast<size_t>(static_cast<const char*>(nul) - read.sequence.data());
    // With ends 4 and 6, a NUL at offset 4 gives index 1, the second sequence line. Blank lines
    // push an end too, which keeps index and line number in step.
    const size_t index = static_cast<size_t>(
        std::upper_bound(sequence_ends_.begin(), sequence_ends_.end(), at) -
        sequence_ends_.begin());
    throw FormatError(fastq_fault(kFastaNulByte, source(), first_line + index), source());
  }
  return true;
}

}  // namespace tolp_internal
