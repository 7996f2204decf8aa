// What the FASTQ parsers accept as a record and what they report about a
// faulty input, and where: every message names the input and the 1-based
// line of its decoded text that is at fault, so a bad record can be found
// in a file of millions. Every parser (the file streams' block parser, its
// line collector, IReader's line-by-line parser) decides through the
// functions here, so they accept the same records and fail alike.
#ifndef TOLP_IO_FASTQ_FAULTS_H
#define TOLP_IO_FASTQ_FAULTS_H

#include <array>
#include <cstddef>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace tolp_internal {

// A record's first line must begin with '@'; the line follows this text.
constexpr const char* kInvalidReadName = "Invalid FASTQ read name: ";
// kInvalidReadName + the line, which stops at a NUL byte in it: a message
// ends at its first NUL, and the place must not be lost behind it.
std::string invalid_read_name(const std::string& line);
// The input ends inside a record: a line is missing, or the last quality
// line has no '\n' and is shorter than its sequence (the file was cut).
constexpr const char* kIncompleteRecord = "Incomplete FASTQ record at end of file";
// A record's third line must begin with '+'.
constexpr const char* kNoSeparator = "FASTQ separator line does not start with '+'";
// No line of a record may hold a NUL byte: no FASTQ writer puts one there,
// and R's strings cannot hold it.
constexpr const char* kNulByte = "NUL byte in FASTQ record";
// The quality line must have one character per base; the message goes on
// with the two lengths.
constexpr const char* kLengthsDiffer = "FASTQ sequence and quality lengths differ";
// Quality characters run from '!' (score 0 in Phred+33) to '~': a byte
// outside (a space, a tab, an escape, DEL) is no score in any encoding, and
// taking it would give a negative or meaningless one. The message goes on
// with the byte.
constexpr const char* kQualityOutOfRange = "FASTQ quality character outside '!' to '~'";

// Whether every byte of `quality` is a quality character; one branch-free
// pass, which the compiler vectorises.
inline bool qualities_in_range(std::string_view quality) {
  unsigned char outside = 0;
  for (const char c : quality)
    outside |= static_cast<unsigned char>(static_cast<unsigned char>(c - '!') > '~' - '!');
  return outside == 0;
}

// `what` + " (" + source + ", line " + line + ")".
std::string fastq_fault(const std::string& what, const std::string& source, size_t line);

// The errors the parsers throw, naming `source` as their path: a record
// whose first line does not start with '@' is malformed; one that the end
// of the input cuts is truncated.
FormatError invalid_read_name_fault(const std::string& line, const std::string& source,
                                    size_t line_number);
TruncatedInputError incomplete_record_fault(const std::string& source, size_t line_number);

// A last quality line without its '\n' is complete only when it is as long
// as the sequence: shorter means the input was cut inside it.
inline bool cut_inside_quality(bool line_ended, size_t quality_length, size_t sequence_length) {
  return !line_ended && quality_length < sequence_length;
}

// The four lines of a record that has all of them, without their line ends
// (name line with its '@').
using RecordLines = std::array<std::string_view, 4>;

// What is wrong with such a record, if anything, and on which of its lines
// (0 to 3).
struct RecordCheck {
  enum Defect { none, no_separator, nul_byte, cut_quality, lengths_differ, bad_quality };
  Defect defect = none;
  int line = 0;
  explicit operator bool() const { return defect != none; }
};

// The first defect of a record whose name line was found to start with
// '@': the separator, then a NUL byte (on the first line that holds one),
// then a last line cut short, then the lengths, then a quality byte out of
// range. `quality_ended`: the
// quality line ended with '\n'. `nul_free`: the caller knows that no line
// holds a NUL byte, so none is looked for; else each line is scanned once.
inline RecordCheck check_record(const RecordLines& lines, bool quality_ended, bool nul_free) {
  if (lines[2].empty() || lines[2][0] != '+') return {RecordCheck::no_separator, 2};
  if (!nul_free) {
    for (int k = 0; k < 4; ++k)
      if (std::memchr(lines[k].data(), '\0', lines[k].size()) != nullptr)
        return {RecordCheck::nul_byte, k};
  }
  if (cut_inside_quality(quality_ended, lines[3].size(), lines[1].size()))
    return {RecordCheck::cut_quality, 3};
  if (lines[1].size() != lines[3].size()) return {RecordCheck::lengths_differ, 3};
  if (!qualities_in_range(lines[3])) return {RecordCheck::bad_quality, 3};
  return {};
}

// The error for a defect that check_record found (a TruncatedInputError for
// a cut quality line, else a FormatError), naming `source` and the line;
// `first_line` is the input line of the record's name.
std::exception_ptr record_fault(const RecordCheck& check, const RecordLines& lines,
                                const std::string& source, size_t first_line);

}  // namespace tolp_internal

#endif
