/*
 * Drains a GzipReader into one outcome, keeping the text that came before a failure. The inner
 * handler takes read errors and probes the reader once more; the outer one takes errors from
 * opening, where there is no reader to probe.
 */
#include "support/gzip_decode.h"

#include <stdexcept>

#include "io/gzip_reader.h"

namespace tolp_test {

GzipOutcome gzip_decode(const std::string& path, bool parallel_members) {
  GzipOutcome outcome;
  try {
    tolp_internal::GzipReader reader(path, parallel_members);
    char piece[7777];
    size_t got;
    try {
      while ((got = reader.read(piece, sizeof piece)) > 0) outcome.text.append(piece, got);
    } catch (const std::runtime_error& e) {
      outcome.error = e.what();
      try {
        reader.read(piece, sizeof piece);
        outcome.error += " (not sticky)";
      } catch (const std::runtime_error& again) {
        // A repeat with the same message leaves the outcome unchanged; a different message is
        // appended, so comparing outcomes exposes it.
        if (outcome.error != again.what()) outcome.error += " (then: " + std::string(again.what()) + ")";
      }
    }
  } catch (const std::runtime_error& e) {
    outcome.error = e.what();
  }
  return outcome;
}

}  // namespace tolp_test
