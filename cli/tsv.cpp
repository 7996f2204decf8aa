/*
 * Writes cells as given, tab-joined, one line per row, and tests the stream once, after the last
 * row.
 */
#include "tsv.h"

#include <cstdio>
#include <iostream>

#include "printed_output.h"

namespace tolp_cli {

namespace {

void print_row(std::ostream& out, const TsvRow& row) {
  for (size_t i = 0; i < row.size(); ++i) out << (i ? "\t" : "") << row[i];
  out << '\n';
}

}  // namespace

void print_tsv(std::ostream& out, const TsvRow& header, const std::vector<TsvRow>& rows) {
  print_row(out, header);
  for (const TsvRow& row : rows) print_row(out, row);
  check_printed(out);
}

std::string tsv_number(double value) {
  // The longest result, such as -2.2250738585072014e-308, takes 24 characters plus the terminator,
  // so 32 bytes never truncate; 0.1 becomes 0.10000000000000001.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string tsv_number(const std::optional<double>& value) {
  return value ? tsv_number(*value) : "NA";
}

std::ostream& table_stream(bool reads_on_stdout) { return reads_on_stdout ? std::cerr : std::cout; }

}  // namespace tolp_cli
