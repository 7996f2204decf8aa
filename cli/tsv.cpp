#include "tsv.h"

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

std::ostream& table_stream(bool reads_on_stdout) { return reads_on_stdout ? std::cerr : std::cout; }

}  // namespace tolp_cli
