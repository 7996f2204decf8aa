// The label search of demultiplexing, made fast for the barcode sets
// people use. When every two barcodes differ in more than twice the
// allowed mismatches (over their common length), no sequence is within
// reach of two of them: a barcode found exactly in the read is the answer,
// and otherwise the first barcode within reach is. Sets that are not so
// well separated are searched in full. Either way the label is the one
// demux_label_index gives.
#ifndef TOLP_OPS_BARCODE_ASSIGNER_H
#define TOLP_OPS_BARCODE_ASSIGNER_H

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolp_internal {

class BarcodeAssigner {
 public:
  BarcodeAssigner(const std::vector<std::string>& barcodes, int max_distance);

  // As demux_label_index(barcodes, sequence, max_distance).
  size_t label(const std::string& sequence) const;

  // Whether no sequence can be within reach of two barcodes.
  bool separated() const { return separated_; }

 private:
  const std::vector<std::string>& barcodes_;
  int max_distance_;
  bool separated_ = false;
  std::vector<size_t> lengths_;  // the barcodes' distinct lengths
  std::unordered_map<std::string_view, size_t> exact_;
};

}  // namespace tolp_internal

#endif
