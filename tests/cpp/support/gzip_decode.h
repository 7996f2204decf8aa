// Everything a GzipReader gives for one file: its text up to the end or the
// failure, and the failure's message ("" at a clean end).
#ifndef TOLP_TESTS_GZIP_DECODE_H
#define TOLP_TESTS_GZIP_DECODE_H

#include <ostream>
#include <string>

namespace tolp_test {

struct GzipOutcome {
  std::string text;
  std::string error;
  bool operator==(const GzipOutcome& other) const {
    return text == other.text && error == other.error;
  }
};

inline std::ostream& operator<<(std::ostream& out, const GzipOutcome& outcome) {
  return out << outcome.text.size() << " bytes of text, error \"" << outcome.error << "\"";
}

// Reads `path` through GzipReader::read in pieces of odd size. A failure
// must repeat on the next read; the outcome says "not sticky" otherwise.
GzipOutcome gzip_decode(const std::string& path, bool parallel_members = false);

}  // namespace tolp_test

#endif
