/*
 * Counts batches by the barcode their reads contain. count_barcodes checks its arguments,
 * precomputes one reverse complement per barcode and runs a kernel that labels each batch through
 * barcode_label and increments that label in the counter's local table. The tables are combined
 * only after the run has returned. barcode_label returns references, either into the caller's
 * barcodes or to the two fixed labels, so the barcode list must outlive the result.
 */
#include "ops/count_barcodes.h"

#include <algorithm>
#include <stdexcept>

#include "core/errors.h"
#include "core/options.h"
#include "core/sequence.h"
#include "engine/run.h"
#include "match/matchers.h"
#include "ops/match_checks.h"

namespace tolp_internal {

namespace {

// At namespace scope because barcode_label returns these two by reference.
const std::string kNoMatchLabel = "NO_MATCH";
const std::string kMultiMatchLabel = "MULTI_MATCH";

bool found_in(const std::string& barcode, const std::string& sequence, int max_distance) {
  // The length test comes first, so a barcode longer than the read counts as not found and is
  // never searched for.
  return sequence.size() >= barcode.size() &&
         within_limit(tolp_hm_contains(barcode, sequence, max_distance, 0).distance, max_distance);
}

}  // namespace

const std::string& barcode_label(const std::vector<tolp::Read>& batch,
                                 const std::vector<std::string>& barcodes,
                                 const std::vector<std::string>& reverse_complements,
                                 int max_distance, bool search_reverse_complement) {
  return barcode_label(
      batch.size(), [&batch](size_t k) -> const std::string& { return batch[k].sequence; },
      barcodes, reverse_complements, max_distance, search_reverse_complement);
}

const std::string& barcode_label(size_t reads,
                                 const std::function<const std::string&(size_t)>& sequence,
                                 const std::vector<std::string>& barcodes,
                                 const std::vector<std::string>& reverse_complements,
                                 int max_distance, bool search_reverse_complement) {
  const std::string* assigned = nullptr;
  for (size_t j = 0; j < barcodes.size(); ++j) {
    bool matched = false;
    // Stops at the first read that holds the barcode in either orientation. reverse_complements[j]
    // is read only when that search is on, so the list may otherwise be empty.
    for (size_t k = 0; k < reads && !matched; ++k)
      matched = found_in(barcodes[j], sequence(k), max_distance) ||
                (search_reverse_complement &&
                 found_in(reverse_complements[j], sequence(k), max_distance));
    // With barcodes ACGT, ACGT and TTTT, a batch holding only ACGT is labelled ACGT although two
    // entries match; if it also holds TTTT, the third entry makes it MULTI_MATCH.
    if (!matched) continue;
    // Entries with the same text are one barcode here.
    if (assigned == nullptr)
      assigned = &barcodes[j];
    else if (*assigned != barcodes[j])
      return kMultiMatchLabel;
  }
  return assigned != nullptr ? *assigned : kNoMatchLabel;
}

LabelCounts count_barcodes(const std::vector<std::string>& input,
                           const std::vector<std::string>& barcodes, int max_distance,
                           bool search_reverse_complement, int threads) {
  if (input.empty()) throw ArgumentError("input must be a character vector of length > 0");
  check_barcodes(barcodes);
  check_max_distance(max_distance);
  LabelCounter counter(threads > 1);
  std::vector<std::string> reverse_complements;
  reverse_complements.reserve(barcodes.size());
  // Filled in barcode order, since barcode_label pairs the two lists by index.
  for (const std::string& barcode : barcodes)
    reverse_complements.push_back(tolp::reverse_complement(barcode));
  BlockKernel kernel = [&](const KernelRange& range) {
    auto& local = counter.local();
    for (size_t j = range.from; j < range.to; ++j) {
      const auto sequence = [&range, j](size_t k) -> const std::string& {
        return range.read(k, j).sequence;
      };
      ++local[barcode_label(range.inputs(), sequence, barcodes, reverse_complements, max_distance,
                            search_reverse_complement)];
    }
  };
  // A thread count of zero or less runs as one thread, which agrees with the counter's `threads >
  // 1` above.
  tolp_internal::run_operation(input, {}, kernel, std::max(1, threads), config_from_options(false, 0));
  return counter.combined();
}

}  // namespace tolp_internal
