/*
 * Checks strings meant for file names and throws an ArgumentError that quotes the offender. Two
 * predicates do the testing, two check functions turn a failed test into an exception, and
 * quoted() makes the value printable for the message.
 */
#include "core/name_checks.h"

#include <cstdio>
#include <unordered_set>

#include "core/errors.h"

namespace tolp_internal {

namespace {

// Fixed ASCII ranges, unlike std::isalnum, whose answer depends on the locale.
bool is_ascii_letter_or_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool is_iupac_sequence(std::string_view text) {
  return !text.empty() && text.find_first_not_of(kIupacLetters) == std::string_view::npos;
}

bool is_safe_label(std::string_view text) {
  // Refuses ".." and ".x"; "a..b" passes, as only a leading dot matters.
  if (text.empty() || text.front() == '.') return false;
  for (const char c : text)
    if (!is_ascii_letter_or_digit(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

std::string quoted(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte > 0x7e) {
      // Room for the backslash, the x, two hex digits and the terminator: a newline becomes \x0a.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void check_barcodes_for_paths(const std::vector<std::string>& barcodes) {
  // Holds views into the caller's strings, which stay alive and unchanged for the whole call.
  std::unordered_set<std::string_view> seen;
  for (const std::string& barcode : barcodes) {
    if (!is_iupac_sequence(barcode))
      throw ArgumentError("barcodes must be upper-case IUPAC letters (" +
                          std::string(kIupacLetters) + "): " + quoted(barcode));
    if (!seen.insert(barcode).second)
      throw ArgumentError("barcodes must be distinct: " + quoted(barcode) +
                          " is given more than once");
  }
}

void check_safe_label(std::string_view label, const std::string& what) {
  if (!is_safe_label(label))
    throw ArgumentError(what +
                        " must be letters, digits, '.', '_' or '-', not starting with '.': " +
                        quoted(label));
}

}  // namespace tolp_internal
