/*
 * Copies reads from inputs to outputs without changing them; the operations differ in which
 * batches they route and to which paths. Each one validates its arguments, wraps its choice in a
 * kernel and hands that to run_operation. Convert, slice, downsample and wait share one kernel
 * builder and supply a predicate on the batch index, while chunk builds its own kernel because its
 * output paths change as the index grows. Choices depend on the index alone, so kernel calls share
 * no mutable state. Kernels hold references to the callers' arguments and locals, which must
 * outlive the run.
 */
#include "ops/routing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <unordered_set>

#include "core/errors.h"
#include "core/options.h"
#include "core/sequence.h"
#include "engine/run.h"
#include "ops/input_routes.h"

namespace {

using tolp_internal::BlockKernel;
using tolp_internal::KernelRange;
using tolp_internal::named_outputs;

void check_input_output(const std::vector<std::string>& input,
                        const std::vector<std::string>& output) {
  if (input.empty() || output.size() != input.size())
    throw tolp_internal::ArgumentError("input and output must be character vectors of the same length > 0");
}

// Input i's read goes to output i for every batch whose index `keep`
// accepts.
template <typename Keep>
BlockKernel routed_when(const std::vector<std::string>& output, Keep keep) {
  // `output` is captured by reference but `keep` by copy, so a predicate passed as a temporary is
  // fine while the path vector must stay alive as long as the kernel.
  return [&output, keep](const KernelRange& range) {
    std::vector<uint32_t> ids;
    // The paths are the same for the whole range, so one lookup serves all its batches.
    tolp_internal::output_ids(range.routes, output, ids);
    for (size_t j = range.from; j < range.to; ++j)
      if (keep(range.index_of(j))) tolp_internal::route_batch(range, ids, j);
  };
}

const auto every_batch = [](uint64_t) { return true; };

void sleep_milliseconds(int ms) {
  // The nanosecond field must stay below one second, hence the split: 1500 ms becomes 1 s and
  // 500000000 ns.
  timespec remaining{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  // A signal ends nanosleep early with EINTR and leaves the unslept time in `remaining`, so the
  // loop resumes instead of starting over; other errors end the wait.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace

void run_tolp_convert(std::vector<std::string> input, const std::vector<std::string>& output,
                       int threads) {
  check_input_output(input, output);
  tolp_internal::run_operation(input, named_outputs("output", output), routed_when(output, every_batch),
                        threads, tolp_internal::config_from_options(false, 0));
}

void check_chunk_size(double chunk_size) {
  // Truncation toward zero; 0.5, 0, negatives and NaN all fail.
  if (!(chunk_size >= 1)) throw tolp_internal::ArgumentError("chunk_size must be >= 1");
}

void check_downsample_arguments(const std::vector<std::string>& input,
                                const std::vector<std::string>& output, double amount) {
  check_input_output(input, output);
  // Written so that NaN fails too.
  if (!(amount >= 0 && amount <= 1)) throw tolp_internal::ArgumentError("amount must between 0 and 1");
}

void run_tolp_chunk(std::vector<std::string> input, const std::vector<std::string>& output,
                     const std::string& output_suffix, double chunk_size, int threads) {
  // Must come before the cast and the kernel: it rules out NaN and values below 1, so `size` is at
  // least 1 and can be divided by.
  check_chunk_size(chunk_size);
  // The literal rounds to 2^64 as a double, and converting a value that large to uint64_t is
  // undefined, so it is clamped. Fractions are dropped: 2.7 gives chunks of 2.
  const uint64_t size =
      chunk_size >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(chunk_size);
  check_input_output(input, output);
  static const std::pair<const char*, const char*> suffixes[] = {
      {"zst", ".fastq.zst"}, {"gz", ".fastq.gz"},     {"fastq", ".fastq"},
      {"fa", ".fa"},         {"fa.gz", ".fa.gz"},     {"fa.zst", ".fa.zst"},
      {"tolp", ".tolp"},     {"mem", ".mem"}};
  std::string suffix;
  for (const auto& entry : suffixes)
    if (output_suffix == entry.first) {
      suffix = entry.second;
      break;
    }
  if (suffix.empty())
    throw tolp_internal::ArgumentError(
        "output_suffix must be one of (zst, gz, fastq, fa, fa.gz, fa.zst, tolp or mem)");
  BlockKernel kernel = [&output, &suffix, size](const KernelRange& range) {
    // Starts at a number no ordinary batch has, so the first batch of a range resolves its paths.
    // Later ones look them up again only when the chunk changes. With size 1000, index 2500 falls
    // in chunk 2 and prefix `out` with `gz` gives `out_chunk2.fastq.gz`.
    uint64_t chunk = UINT64_MAX;
    std::vector<std::string> paths;
    std::vector<uint32_t> ids;
    for (size_t j = range.from; j < range.to; ++j) {
      const uint64_t number = range.index_of(j) / size;
      if (number != chunk) {
        chunk = number;
        paths.clear();
        for (const std::string& prefix : output)
          paths.push_back(prefix + "_chunk" + std::to_string(chunk) + suffix);
        tolp_internal::output_ids(range.routes, paths, ids);
      }
      tolp_internal::route_batch(range, ids, j);
    }
  };
  // No outputs are named up front, since the chunk paths follow from the indices met during the
  // run.
  tolp_internal::run_operation(input, {}, kernel, threads, tolp_internal::config_from_options(false, 0));
}

void run_tolp_slice(std::vector<std::string> input, const std::vector<std::string>& output,
                     unsigned long long head, const std::vector<unsigned long long>& indices,
                     int threads) {
  check_input_output(input, output);
  // A positive `head` takes precedence and `indices` is then ignored.
  if (head > 0) {
    tolp_internal::run_operation(input, named_outputs("output", output), routed_when(output, every_batch),
                          threads, tolp_internal::config_from_options(false, head));
    return;
  }
  // A set makes repeated indices count once and their order irrelevant.
  const std::unordered_set<unsigned long long> selected(indices.begin(), indices.end());
  // With no index the run reads one read and writes none, so that the
  // outputs are still created and the inputs still checked.
  const unsigned long long last =
      indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
  const auto is_selected = [&selected](uint64_t index) { return selected.count(index) != 0; };
  tolp_internal::run_operation(input, named_outputs("output", output), routed_when(output, is_selected),
                        threads, tolp_internal::config_from_options(false, last + 1));
}

void run_tolp_downsample(std::vector<std::string> input, const std::vector<std::string>& output,
                          double amount, int threads) {
  check_downsample_arguments(input, output, amount);
  // Keeps a read when the running total index * amount passes a whole number, which spreads the
  // kept reads evenly and repeatably. At 0.25, index 2 gives floor(0.75) = floor(0.5) = 0 and is
  // dropped; index 3 gives floor(1.0) = 1 against 0 and is kept.
  const auto is_drawn = [amount](uint64_t index) {
    const double i = static_cast<double>(index);
    return !(std::floor((i + 1) * amount) <= std::floor(i * amount));
  };
  tolp_internal::run_operation(input, named_outputs("output", output), routed_when(output, is_drawn),
                        threads, tolp_internal::config_from_options(false, 0));
}

void run_tolp_wait(std::vector<std::string> input, const std::vector<std::string>& output,
                    int sleep_ms, int threads) {
  check_input_output(input, output);
  if (sleep_ms < 0) throw tolp_internal::ArgumentError("sleep_ms must be >= 0");
  // The predicate is used for its side effect: it blocks the thread running the kernel before each
  // batch is routed, then accepts the batch.
  const auto after_sleep = [sleep_ms](uint64_t) {
    if (sleep_ms > 0) sleep_milliseconds(sleep_ms);
    return true;
  };
  tolp_internal::run_operation(input, named_outputs("output", output), routed_when(output, after_sleep),
                        threads, tolp_internal::config_from_options(false, 0));
}
