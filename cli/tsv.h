// The tables subcommands print: tab-separated, a header line first. They go
// to standard output unless the reads do, then to standard error.
#ifndef TOLP_CLI_TSV_H
#define TOLP_CLI_TSV_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tolp_cli {

using TsvRow = std::vector<std::string>;

// Throws a WriteError when `out` does not take all of it (printed_output.h).
void print_tsv(std::ostream& out, const TsvRow& header, const std::vector<TsvRow>& rows);

// A number as a table cell: exact enough to give back the double R holds
// ("%.17g"; whole numbers without a decimal point), "NA" for none.
std::string tsv_number(double value);
std::string tsv_number(const std::optional<double>& value);

// std::cout, or std::cerr when the reads are written to standard output.
std::ostream& table_stream(bool reads_on_stdout);

}  // namespace tolp_cli

#endif
