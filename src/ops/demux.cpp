/*
 * Splits batches into files by the barcode at the start of the first input's read. demux checks
 * its arguments, expands the templates into one path per label and input, then runs a kernel that
 * picks a label, counts it and routes the batch to that label's outputs. One numbering ties these
 * steps together: barcodes keep their list index, NO_MATCH follows them and MULTI_MATCH comes
 * last. Paths, output ids, counts and the returned totals all use it, so a change to the order
 * must be made in all of them.
 */
#include "ops/demux.h"

#include <stdexcept>

#include "core/errors.h"
#include "core/name_checks.h"
#include "core/options.h"
#include "engine/run.h"
#include "match/hamming_kernel.h"
#include "match/matchers.h"
#include "ops/barcode_assigner.h"
#include "ops/input_routes.h"
#include "ops/mate_check.h"
#include "ops/match_checks.h"
#include "ops/per_thread.h"

namespace tolp_internal {

namespace {

const std::string kPlaceholder = "{barcode}";

}  // namespace

size_t demux_label_index(const std::vector<std::string>& barcodes, const std::string& sequence,
                         int max_distance) {
  // Scans the whole list, so a second barcode within reach is noticed.
  return demux_label_scan(barcodes, sequence, max_distance, false);
}

// Matches are counted by index, not by text, so a repeated barcode would match twice and give the
// multi-match index. For AAAA and AATT with max_distance 1, a read starting AAAT is one
// substitution from both: the result is 3, or 0 with `first_is_unique`.
size_t demux_label_scan(const std::vector<std::string>& barcodes, const std::string& sequence,
                        int max_distance, bool first_is_unique) {
  const size_t no_match = barcodes.size();
  size_t assigned = no_match;
  for (size_t j = 0; j < barcodes.size(); ++j) {
    const std::string& barcode = barcodes[j];
    // The comparison below covers barcode.size() bases of both strings, so a shorter sequence must
    // be skipped here.
    if (barcode.size() > sequence.size()) continue;
    const int d = tolp_global_hamming_distance(barcode.data(), sequence.data(), barcode.size(),
                                               max_distance, 0);
    if (!within_limit(d, max_distance)) continue;
    if (first_is_unique) return j;
    // A second hit settles the answer, whatever the remaining barcodes are.
    if (assigned != no_match) return no_match + 1;
    assigned = j;
  }
  return assigned;
}

std::vector<std::vector<std::string>> demux_output_paths(
    const std::vector<std::string>& output_format, const std::vector<std::string>& barcodes) {
  std::vector<std::string> prefixes, suffixes;
  for (const std::string& format : output_format) {
    // Cuts S_{barcode}.fq into S_ and .fq, which the label ACGT later joins to S_ACGT.fq.
    const size_t at = format.find(kPlaceholder);
    if (at == std::string::npos)
      throw ArgumentError(
          "output format must be in the form <file_prefix>{barcode}<file_suffix>, e.g. "
          "Sample1_R1_{barcode}.fastq.zst");
    prefixes.push_back(format.substr(0, at));
    suffixes.push_back(format.substr(at + kPlaceholder.size()));
  }
  // The two extra labels must follow in this order to sit at the indexes demux_label_scan returns
  // for them.
  std::vector<std::string> labels = barcodes;
  labels.push_back("NO_MATCH");
  labels.push_back("MULTI_MATCH");
  // The last guard before a label becomes part of a file name.
  for (const std::string& label : labels) check_safe_label(label, "a demultiplexing label");
  std::vector<std::vector<std::string>> paths;
  paths.reserve(labels.size());
  for (const std::string& label : labels) {
    std::vector<std::string> per_input;
    per_input.reserve(prefixes.size());
    for (size_t i = 0; i < prefixes.size(); ++i)
      per_input.push_back(prefixes[i] + label + suffixes[i]);
    paths.push_back(std::move(per_input));
  }
  return paths;
}

}  // namespace tolp_internal

void tolp_internal::check_demux_arguments(const std::vector<std::string>& input,
                                          const std::vector<std::string>& output_format,
                                          const std::vector<std::string>& barcodes,
                                          int max_distance) {
  if (input.empty()) throw ArgumentError("input must be a character vector of length > 0");
  if (output_format.size() != input.size())
    throw ArgumentError("input and output_format must be the same length");
  check_barcodes(barcodes);
  // Each barcode becomes part of an output file name.
  check_barcodes_for_paths(barcodes);
  check_max_distance(max_distance);
}

std::vector<uint64_t> tolp_internal::demux(const std::vector<std::string>& input,
                                           const std::vector<std::string>& output_format,
                                           const std::vector<std::string>& barcodes,
                                           int max_distance, int threads, bool check_pairs) {
  using namespace tolp_internal;
  // Runs before any path is built, so the templates match the inputs in number and the barcodes
  // have been checked for use in file names.
  check_demux_arguments(input, output_format, barcodes, max_distance);
  const std::vector<std::vector<std::string>> paths = demux_output_paths(output_format, barcodes);
  const size_t templates = output_format.size();
  PerThread<std::vector<uint64_t>> counts(threads > 1);
  const BarcodeAssigner assigner(barcodes, max_distance);
  BlockKernel kernel = [&](const KernelRange& range) {
    if (range.inputs() != templates)
      throw std::runtime_error("tolp_demux expected reads.size() == output_format.size()");
    // Output ids are looked up once per range for every label, so each batch needs only its label
    // index to find its row.
    std::vector<std::vector<uint32_t>> ids(paths.size());
    for (size_t label = 0; label < paths.size(); ++label)
      output_ids(range.routes, paths[label], ids[label]);
    std::vector<uint64_t>& local = counts.local();
    // A local vector starts empty and is sized on first use; later ranges that get the same vector
    // keep adding to it.
    if (local.empty()) local.assign(paths.size(), 0);
    for (size_t j = range.from; j < range.to; ++j) {
      // Only input 0 is searched; the reads of the other inputs follow its label.
      const size_t label = assigner.label(range.read(0, j).sequence);
      ++local[label];
      route_batch(range, ids[label], j);
    }
  };
  std::vector<NamedOutput> outputs;
  for (const std::vector<std::string>& per_label : paths)
    for (const NamedOutput& output : named_outputs("output_format", per_label))
      outputs.push_back(output);
  run_operation_on_mates(input, outputs, kernel, threads, config_from_options(false, 0),
                         check_pairs);
  // Starting from zeros gives every label an entry, even one that no batch received.
  std::vector<uint64_t> total(paths.size(), 0);
  counts.for_each([&total](const std::vector<uint64_t>& part) {
    // Bounded by the part's own size, so a vector that was never sized adds nothing.
    for (size_t i = 0; i < part.size(); ++i) total[i] += part[i];
  });
  return total;
}
