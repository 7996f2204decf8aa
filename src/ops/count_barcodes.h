// Barcode counting: how many batches carry each barcode anywhere in any of
// their reads, optionally also as reverse complement.
#ifndef TOLP_OPS_COUNT_BARCODES_H
#define TOLP_OPS_COUNT_BARCODES_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/read.h"
#include "ops/label_counts.h"

namespace tolp_internal {

// The label of one batch: a barcode's text, "NO_MATCH", or "MULTI_MATCH"
// when barcodes of different texts were found. `reverse_complements[j]`
// is that of barcodes[j]; it is only used when `search_reverse_complement`.
const std::string& barcode_label(const std::vector<tolp::Read>& batch,
                                 const std::vector<std::string>& barcodes,
                                 const std::vector<std::string>& reverse_complements,
                                 int max_distance, bool search_reverse_complement);
// The same over `reads` sequences given by position.
const std::string& barcode_label(size_t reads,
                                 const std::function<const std::string&(size_t)>& sequence,
                                 const std::vector<std::string>& barcodes,
                                 const std::vector<std::string>& reverse_complements,
                                 int max_distance, bool search_reverse_complement);

// Runs the count over `input` and returns the combined table.
LabelCounts count_barcodes(const std::vector<std::string>& input,
                           const std::vector<std::string>& barcodes, int max_distance,
                           bool search_reverse_complement, int threads);

}  // namespace tolp_internal

#endif
