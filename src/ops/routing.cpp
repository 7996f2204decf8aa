#include "ops/routing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <ctime>
#include <stdexcept>
#include <unordered_set>

#include "core/options.h"
#include "core/sequence.h"
#include "engine/run.h"

namespace {

using tolp_internal::named_outputs;
using Pairs = std::vector<std::pair<std::string, tolp::Read>>;

void check_input_output(const std::vector<std::string>& input,
                        const std::vector<std::string>& output) {
  if (input.empty() || output.size() != input.size())
    throw std::runtime_error("input and output must be character vectors of the same length > 0");
}

// Pair input i's read with output i.
Pairs route_batch(const std::vector<std::string>& output, std::vector<tolp::Read>&& batch) {
  return tolp::zip(output, std::move(batch));
}

void sleep_milliseconds(int ms) {
  timespec remaining{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace

void rcpp_tolp_convert(std::vector<std::string> input, const std::vector<std::string>& output,
                       int threads) {
  check_input_output(input, output);
  tolp::Kernel kernel = [&output](std::vector<tolp::Read> batch, unsigned long long) {
    return route_batch(output, std::move(batch));
  };
  tolp_run_with_outputs(input, named_outputs("output", output), kernel, threads,
           tolp_internal::config_from_options(false, 0));
}

void rcpp_tolp_chunk(std::vector<std::string> input, const std::vector<std::string>& output,
                     const std::string& output_suffix, double chunk_size, int threads) {
  // Truncation toward zero; 0.5, 0, negatives and NaN all fail.
  if (!(chunk_size >= 1)) throw std::runtime_error("chunk_size must be >= 1");
  const uint64_t size =
      chunk_size >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(chunk_size);
  check_input_output(input, output);
  static const std::pair<const char*, const char*> suffixes[] = {
      {"zst", ".fastq.zst"}, {"gz", ".fastq.gz"}, {"fastq", ".fastq"},
      {"tolp", ".tolp"},     {"mem", ".mem"}};
  std::string suffix;
  for (const auto& entry : suffixes)
    if (output_suffix == entry.first) {
      suffix = entry.second;
      break;
    }
  if (suffix.empty())
    throw std::runtime_error("output_suffix must be one of (zst, gz, fastq, tolp or mem)");
  tolp::Kernel kernel = [&output, &suffix, size](std::vector<tolp::Read> batch,
                                                 unsigned long long index) {
    const std::string chunk = "_chunk" + std::to_string(index / size) + suffix;
    Pairs pairs;
    pairs.reserve(batch.size());
    for (size_t i = 0; i < batch.size() && i < output.size(); ++i)
      pairs.emplace_back(output[i] + chunk, std::move(batch[i]));
    return pairs;
  };
  tolp_run(input, kernel, threads, tolp_internal::config_from_options(false, 0));
}

void rcpp_tolp_slice(std::vector<std::string> input, const std::vector<std::string>& output,
                     unsigned long long head, const std::vector<unsigned long long>& indices,
                     int threads) {
  check_input_output(input, output);
  if (head > 0) {
    tolp::Kernel kernel = [&output](std::vector<tolp::Read> batch, unsigned long long) {
      return route_batch(output, std::move(batch));
    };
    tolp_run_with_outputs(input, named_outputs("output", output), kernel, threads,
             tolp_internal::config_from_options(false, head));
    return;
  }
  const std::unordered_set<unsigned long long> selected(indices.begin(), indices.end());
  // With no index the run reads one read and writes none, so that the
  // outputs are still created and the inputs still checked.
  const unsigned long long last =
      indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
  tolp::Kernel kernel = [&output, &selected](std::vector<tolp::Read> batch,
                                             unsigned long long index) {
    if (selected.count(index) == 0) return Pairs();
    return route_batch(output, std::move(batch));
  };
  tolp_run_with_outputs(input, named_outputs("output", output), kernel, threads,
           tolp_internal::config_from_options(false, last + 1));
}

void rcpp_tolp_downsample(std::vector<std::string> input, const std::vector<std::string>& output,
                          double amount, int threads) {
  check_input_output(input, output);
  if (amount > 1 || amount < 0) throw std::runtime_error("amount must between 0 and 1");
  tolp::Kernel kernel = [&output, amount](std::vector<tolp::Read> batch,
                                          unsigned long long index) {
    const double i = static_cast<double>(index);
    if (std::floor((i + 1) * amount) <= std::floor(i * amount)) return Pairs();
    return route_batch(output, std::move(batch));
  };
  tolp_run_with_outputs(input, named_outputs("output", output), kernel, threads,
           tolp_internal::config_from_options(false, 0));
}

void rcpp_tolp_wait(std::vector<std::string> input, const std::vector<std::string>& output,
                    int sleep_ms, int threads) {
  check_input_output(input, output);
  if (sleep_ms < 0) throw std::runtime_error("sleep_ms must be >= 0");
  tolp::Kernel kernel = [&output, sleep_ms](std::vector<tolp::Read> batch, unsigned long long) {
    if (sleep_ms > 0) sleep_milliseconds(sleep_ms);
    return route_batch(output, std::move(batch));
  };
  tolp_run_with_outputs(input, named_outputs("output", output), kernel, threads,
           tolp_internal::config_from_options(false, 0));
}
