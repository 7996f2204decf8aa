// What the program prints for scripts (count tables, summary JSON) is an
// output of the call like its files: a standard stream that does not take
// all of it (a full disk behind `>`, /dev/full) fails the call with a
// WriteError, exit status 5.
#ifndef TOLP_CLI_PRINTED_OUTPUT_H
#define TOLP_CLI_PRINTED_OUTPUT_H

#include <ostream>
#include <string>

namespace tolp_cli {

// Flushes `out` (std::cout or std::cerr) and throws a WriteError
// "cannot write to standard output: <reason>" when any of what was printed
// to it since it was last checked did not get through.
void check_printed(std::ostream& out);

// At the end of the program: closes standard output, whatever printed to
// it, and returns why not all of it got through, or "" when all did.
std::string close_standard_output() noexcept;

}  // namespace tolp_cli

#endif
