#include "io/fastq_faults.h"

namespace tolp_internal {

std::string invalid_read_name(const std::string& line) {
  return kInvalidReadName + line.substr(0, line.find('\0'));
}

std::string fastq_fault(const std::string& what, const std::string& source, size_t line) {
  return what + " (" + source + ", line " + std::to_string(line) + ")";
}

}  // namespace tolp_internal
