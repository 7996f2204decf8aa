// Reads written to "-" reach standard output through a pipe when standard
// output is a regular file: the engine writes a regular file under a
// temporary name and renames it over the target, which would replace the
// file the shell opened (and truncate or reorder what `>>` or `2>&1`
// share). A pipe is written in place, and a thread copies it to fd 1.
#ifndef TOLP_CLI_STDOUT_RELAY_H
#define TOLP_CLI_STDOUT_RELAY_H

#include <string>
#include <vector>

namespace tolp_cli {

// The path the engine should write for "-": /dev/stdout, or the write end
// of the relay's pipe (started on first use).
std::string standard_output_path();

// Closes the pipe and waits until everything reached fd 1. Call after the
// run; does nothing when no relay was started. Returns the system's error
// number when fd 1 refused some of it, else 0.
int finish_standard_output();

// The same inside a call whose reads went to "-", before the call counts
// as done: fd 1 refusing some of them is a WriteError.
void finish_relayed_reads();

// The same at the end of a call that wrote `outputs` (one of them
// possibly "-"): when fd 1 refused some reads, the call's other outputs
// are removed too, since the call failed as a whole.
void finish_relayed_reads(const std::vector<std::string>& outputs);

}  // namespace tolp_cli

#endif
