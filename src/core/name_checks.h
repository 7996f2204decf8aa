// Names that become part of an output file name: a demultiplexing barcode
// put into a template, a label, a sample name. Each is checked before any
// output is opened, so that no name can reach outside the output folder
// ("../x", "a/b"), hide a file (".x") or make a name the shell or another
// tool reads differently ("A*", "AC GT"). Every refusal is an
// ArgumentError that shows the offending value.
#ifndef TOLP_CORE_NAME_CHECKS_H
#define TOLP_CORE_NAME_CHECKS_H

#include <string>
#include <string_view>
#include <vector>

namespace tolp_internal {

// The IUPAC nucleotide codes a barcode may hold, upper case only: reads
// are compared byte for byte, so a lower-case barcode would match no read
// of an ordinary file, and two barcodes that differ only in case would
// name one file on a case-insensitive file system.
constexpr std::string_view kIupacLetters = "ACGTURYSWKMBDHVN";

// Non-empty and made of kIupacLetters only.
bool is_iupac_sequence(std::string_view text);

// Non-empty, made of ASCII letters, digits, '.', '_' and '-', and not
// starting with '.': one ordinary, visible component of a file name.
bool is_safe_label(std::string_view text);

// `value` in double quotes, with '"', '\\', control bytes and bytes above
// 0x7e written as escapes, so that a message shows exactly what was given.
std::string quoted(std::string_view value);

// Refuses a barcode list whose entries would be put into file names: each
// must be an IUPAC sequence and no two may be equal (they would share one
// file, and every read matching them would be a multiple match). Empty
// entries are left to the operation's own check, which comes first.
void check_barcodes_for_paths(const std::vector<std::string>& barcodes);

// Refuses a `label` that is not is_safe_label; `what` names it in the
// message ("sample name", "label").
void check_safe_label(std::string_view label, const std::string& what);

}  // namespace tolp_internal

#endif
