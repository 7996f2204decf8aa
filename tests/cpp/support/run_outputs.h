// What a run left behind, for comparing runs of different engines and
// thread counts byte for byte: file contents, or the encoded blocks of a
// .mem key, or a mark for "absent".
#ifndef TOLP_TESTS_RUN_OUTPUTS_H
#define TOLP_TESTS_RUN_OUTPUTS_H

#include <map>
#include <string>
#include <vector>

#include "core/read.h"

namespace tolp_test {

// Path or key -> bytes; absent outputs map to "<absent>".
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const std::vector<std::string>& outputs);
// Deletes the files and erases the .mem keys.
void clear_outputs(const std::vector<std::string>& outputs);

// Every read of a path (any format, .mem keys included).
std::vector<tolp::Read> read_all(const std::string& path);
// Read count of every block of a .tolp file or .mem key.
std::vector<size_t> block_sizes(const std::string& path);

// Writes `n` reads named <prefix>0, <prefix>1, ... to `path` in the format
// its ending names (a .mem path becomes a store key).
void write_reads(const std::string& path, const std::vector<tolp::Read>& reads);

}  // namespace tolp_test

#endif
