// Barcode demultiplexing: each batch goes, read by read, to the files of the
// barcode found at the start of its first read.
#ifndef TOLP_OPS_DEMUX_H
#define TOLP_OPS_DEMUX_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolp_internal {

// Position of the label of a batch whose first read has `sequence`: the
// index of the one barcode (in list order) within `max_distance`
// substitutions of the sequence's start, or barcodes.size() for
// "NO_MATCH", or barcodes.size() + 1 for "MULTI_MATCH". Barcodes longer
// than the sequence never match.
size_t demux_label_index(const std::vector<std::string>& barcodes, const std::string& sequence,
                         int max_distance);

// The search behind demux_label_index. With `first_is_unique` (for
// barcodes too far apart for two to be within reach) the first barcode
// within reach is the answer and the rest are not looked at.
size_t demux_label_scan(const std::vector<std::string>& barcodes, const std::string& sequence,
                        int max_distance, bool first_is_unique);

// Output path of every label (indexed as demux_label_index) for every
// input: paths[label][input]. Each template is split at its first
// "{barcode}"; a later one stays literal. A label that is not one safe
// file name component (is_safe_label, core/name_checks.h) is refused.
std::vector<std::vector<std::string>> demux_output_paths(
    const std::vector<std::string>& output_format, const std::vector<std::string>& barcodes);

// The argument checks demux runs first; each failure throws
// std::runtime_error with its message. Barcodes become parts of file
// names, so they must be IUPAC letters and distinct
// (check_barcodes_for_paths).
void check_demux_arguments(const std::vector<std::string>& input,
                           const std::vector<std::string>& output_format,
                           const std::vector<std::string>& barcodes, int max_distance);

// The operation: checks its arguments, then writes input i's reads to
// output_format[i] with "{barcode}" replaced by the batch's label (a
// barcode, "NO_MATCH" or "MULTI_MATCH"), and returns the number of
// records (one read per input) of every label, indexed as
// demux_label_index. With `check_pairs`, several inputs are checked as
// mates (ops/mate_check.h).
std::vector<uint64_t> demux(const std::vector<std::string>& input,
                            const std::vector<std::string>& output_format,
                            const std::vector<std::string>& barcodes, int max_distance,
                            int threads, bool check_pairs = false);

}  // namespace tolp_internal

#endif
