// The tables of the subcommands that count records per label (count,
// trim-5p): the label's column and "count", as R's data frames have them.
#ifndef TOLP_CLI_LABEL_TABLE_H
#define TOLP_CLI_LABEL_TABLE_H

#include <ostream>

#include "ops/label_counts.h"

namespace tolp_cli {

// Rows in the engine's order (largest count first, then by label).
void print_label_counts(std::ostream& out, const char* label_column,
                        const tolp_internal::LabelCounts& counts);

}  // namespace tolp_cli

#endif
