/*
 * Builds the messages and exceptions for faulty FASTQ input. record_fault turns the defect and
 * line index from check_record into an exception, and each message gets its place from
 * fastq_fault. Exceptions are returned, not thrown, so the caller decides when to raise them.
 */
#include "io/fastq_faults.h"

#include <stdexcept>

namespace tolp_internal {

std::string invalid_read_name(const std::string& line) {
  // Without a NUL, find gives npos and substr keeps the whole line.
  return kInvalidReadName + line.substr(0, line.find('\0'));
}

std::string fastq_fault(const std::string& what, const std::string& source, size_t line) {
  return what + " (" + source + ", line " + std::to_string(line) + ")";
}

FormatError invalid_read_name_fault(const std::string& line, const std::string& source,
                                    size_t line_number) {
  return FormatError(fastq_fault(invalid_read_name(line), source, line_number), source);
}

TruncatedInputError incomplete_record_fault(const std::string& source, size_t line_number) {
  return TruncatedInputError(fastq_fault(kIncompleteRecord, source, line_number), source);
}

namespace {

// The first byte of `quality` that is no quality character, as a message
// shows it: its number, since it does not print.
std::string shown_byte(std::string_view quality) {
  // Each byte is tested as a view of length one, so the range is the one check_record applied.
  // Going through unsigned char shows byte 0xC8 as 200, not as a negative number where char is
  // signed.
  for (const char c : quality)
    if (!qualities_in_range(std::string_view(&c, 1)))
      return "byte " + std::to_string(static_cast<unsigned>(static_cast<unsigned char>(c)));
  return "none";
}

}  // namespace

std::exception_ptr record_fault(const RecordCheck& check, const RecordLines& lines,
                                const std::string& source, size_t first_line) {
  const size_t line = first_line + static_cast<size_t>(check.line);
  const auto malformed = [&](const std::string& what) {
    return std::make_exception_ptr(FormatError(fastq_fault(what, source, line), source));
  };
  switch (check.defect) {
    case RecordCheck::no_separator:
      return malformed(kNoSeparator);
    case RecordCheck::nul_byte:
      return malformed(kNulByte);
    case RecordCheck::cut_quality:
      return std::make_exception_ptr(incomplete_record_fault(source, line));
    case RecordCheck::lengths_differ:
      return malformed(std::string(kLengthsDiffer) + ": " + std::to_string(lines[1].size()) +
                       " and " + std::to_string(lines[3].size()));
    case RecordCheck::bad_quality:
      return malformed(std::string(kQualityOutOfRange) + ": " + shown_byte(lines[3]));
    case RecordCheck::none:
      break;
  }
  // Reached only when the caller passes a check without a defect; this is thrown directly, unlike
  // the returned errors.
  throw std::logic_error("record_fault called for a record without a defect");
}

}  // namespace tolp_internal
