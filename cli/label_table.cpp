/*
 * Makes one row of label and count per entry, in the order given, and prints them under
 * label_column and "count".
 */
#include "label_table.h"

#include "tsv.h"

namespace tolp_cli {

void print_label_counts(std::ostream& out, const char* label_column,
                        const tolp_internal::LabelCounts& counts) {
  std::vector<TsvRow> rows;
  rows.reserve(counts.size());
  for (const tolp_internal::LabelCount& row : counts)
    rows.push_back({row.label, std::to_string(row.count)});
  print_tsv(out, {label_column, "count"}, rows);
}

}  // namespace tolp_cli
