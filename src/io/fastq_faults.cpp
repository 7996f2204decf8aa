#include "io/fastq_faults.h"

namespace tolp_internal {

std::string invalid_read_name(const std::string& line) {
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

}  // namespace tolp_internal
