// What the FASTQ parsers report about a faulty input, and where: every
// message names the input and the 1-based line of its decoded text that is
// at fault, so a bad record can be found in a file of millions.
#ifndef TOLP_IO_FASTQ_FAULTS_H
#define TOLP_IO_FASTQ_FAULTS_H

#include <cstddef>
#include <string>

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

}  // namespace tolp_internal

#endif
