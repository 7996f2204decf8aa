/*
 * Finds the barcode at the start of a read, by hash look-up where the barcodes lie far enough
 * apart and by the full search otherwise. The constructor decides this once and fills the exact
 * table only for separated sets; label then follows that choice.
 */
#include "ops/barcode_assigner.h"

#include <algorithm>

#include "ops/demux.h"

namespace tolp_internal {

namespace {

// Whether every two barcodes differ in more than `limit` positions of
// their common length.
bool pairwise_farther_than(const std::vector<std::string>& barcodes, long long limit) {
  for (size_t a = 0; a < barcodes.size(); ++a)
    for (size_t b = a + 1; b < barcodes.size(); ++b) {
      const size_t common = std::min(barcodes[a].size(), barcodes[b].size());
      long long differ = 0;
      for (size_t k = 0; k < common; ++k) differ += barcodes[a][k] != barcodes[b][k];
      if (differ <= limit) return false;
    }
  return true;
}

}  // namespace

BarcodeAssigner::BarcodeAssigner(const std::vector<std::string>& barcodes, int max_distance)
    : barcodes_(barcodes), max_distance_(max_distance) {
  // Leaves separated_ false, so label hands a negative limit on to demux_label_index.
  if (max_distance < 0) return;
  separated_ = pairwise_farther_than(barcodes, 2LL * max_distance);
  if (!separated_) return;
  for (size_t j = 0; j < barcodes.size(); ++j) {
    // The keys are views into the caller's strings, which must outlive this object unchanged.
    exact_.emplace(std::string_view(barcodes[j]), j);
    if (std::find(lengths_.begin(), lengths_.end(), barcodes[j].size()) == lengths_.end())
      lengths_.push_back(barcodes[j].size());
  }
}

size_t BarcodeAssigner::label(const std::string& sequence) const {
  if (!separated_) return demux_label_index(barcodes_, sequence, max_distance_);
  for (const size_t length : lengths_) {
    if (length > sequence.size()) continue;
    const auto found = exact_.find(std::string_view(sequence.data(), length));
    if (found != exact_.end()) return found->second;
  }
  // With no mismatches allowed, the look-ups have already tried everything; one past the last
  // barcode means no match.
  if (max_distance_ == 0) return barcodes_.size();
  return demux_label_scan(barcodes_, sequence, max_distance_, true);
}

}  // namespace tolp_internal
