/*
 * Keeps or drops whole records by the quality strings of their mates. quality_filter checks its
 * arguments, builds the kernel and runs it over the input; the kernel tests the mates with
 * quality_passes and routes a record only if all of them pass. Counts go to the local slot of a
 * PerThread and are summed once the run has returned.
 */
#include "ops/quality_filter.h"

#include <stdexcept>

#include "core/errors.h"
#include "core/options.h"
#include "core/path_format.h"
#include "core/sequence.h"
#include "engine/run.h"
#include "engine/run_inputs.h"
#include "ops/input_routes.h"
#include "ops/mate_check.h"

namespace tolp_internal {

bool quality_passes(const std::string& quality, const QualityThresholds& thresholds) {
  // An empty string fails whatever the thresholds are, which also keeps the mean below from
  // dividing by zero.
  if (quality.empty()) return false;
  double sum = 0;
  int low = 0;
  for (const char byte : quality) {
    // Scores are encoded with an offset of 33, so I (73) is 40. The cast keeps bytes above 127
    // from turning negative, and bytes below 33 count as 0.
    const int value = static_cast<unsigned char>(byte) - 33;
    const int score = value > 0 ? value : 0;
    // low is raised only for a score under the threshold. With max_low_q_bases 2, the third such
    // base fails the read without scanning the rest.
    if (score < thresholds.low_q_threshold && ++low > thresholds.max_low_q_bases) return false;
    sum += score;
  }
  // Written so that a NaN threshold never fails a read.
  return !(thresholds.min_mean_quality > sum / static_cast<double>(quality.size()));
}

BlockKernel quality_filter_kernel(const std::vector<std::string>& output,
                                  const QualityThresholds& thresholds,
                                  PerThread<FilterCounts>* counts) {
  // Output and thresholds are copied into the kernel, but counts is a bare pointer and must
  // outlive the run.
  return [output, thresholds, counts](const KernelRange& range) {
    if (range.inputs() != output.size())
      throw std::runtime_error("tolp_quality_filter expected reads.size() == output.size()");
    std::vector<uint32_t> ids;
    output_ids(range.routes, output, ids);
    FilterCounts tally;
    for (size_t j = range.from; j < range.to; ++j) {
      bool passes = true;
      // The first failing mate ends the test and drops the record from every output, so the mates
      // stay in step.
      for (size_t slot = 0; slot < range.inputs() && passes; ++slot)
        passes = quality_passes(range.read(slot, j).quality, thresholds);
      if (!passes) {
        ++tally.dropped;
        continue;
      }
      ++tally.kept;
      route_batch(range, ids, j);
    }
    if (counts == nullptr) return;
    // The range is tallied in a local first, so the shared counter is touched once per range and
    // not once per record.
    FilterCounts& local = counts->local();
    local.kept += tally.kept;
    local.dropped += tally.dropped;
  };
}

void check_quality_filter_arguments(const std::vector<std::string>& input,
                                    const std::vector<std::string>& output,
                                    double min_mean_quality, int max_low_q_bases,
                                    int low_q_threshold) {
  if (input.empty()) throw ArgumentError("input must be a character vector of length > 0");
  require_qualities(input, "quality filtering");
  if (output.size() != input.size())
    throw ArgumentError("input and output must be character vectors of the same length");
  if (min_mean_quality < 0) throw ArgumentError("min_mean_quality must be non-negative");
  if (max_low_q_bases < 0) throw ArgumentError("max_low_q_bases must be non-negative");
  if (low_q_threshold < 0) throw ArgumentError("low_q_threshold must be non-negative");
}

FilterCounts quality_filter(const std::vector<std::string>& input,
                            const std::vector<std::string>& output, double min_mean_quality,
                            int max_low_q_bases, int low_q_threshold, int threads,
                            bool check_pairs) {
  check_quality_filter_arguments(input, output, min_mean_quality, max_low_q_bases,
                                 low_q_threshold);
  const QualityThresholds thresholds{min_mean_quality, max_low_q_bases, low_q_threshold};
  PerThread<FilterCounts> counts(threads > 1);
  // The object has a name so that it lives through the run below instead of ending with this
  // statement.
  const QualitiesNeeded needs_qualities("quality filtering");
  run_operation_on_mates(input, named_outputs("output", output),
                         quality_filter_kernel(output, thresholds, &counts), threads,
                         config_from_options(false, 0), check_pairs);
  FilterCounts total;
  counts.for_each([&total](const FilterCounts& part) {
    total.kept += part.kept;
    total.dropped += part.dropped;
  });
  return total;
}

}  // namespace tolp_internal
