#include "engine/run_inputs.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "core/isolated_for.h"
#include "core/path_format.h"
#include "engine/prefetched_reader.h"
#include "engine/serial_engine.h"

namespace tolp_internal {

namespace {

thread_local const QualitiesNeeded* innermost_need = nullptr;

// Reads taken by the first look at an input: enough to see how long its
// reads are, few enough that even reads of megabases stay near the budget.
constexpr size_t kFirstLook = 16;

// Takes the first reads of `reader` until `limit` reads are cached, the
// input ends or their bases pass `budget`, and returns the number of
// leading reads within the budget (at least 1), or `limit` when the budget
// was not passed. After the first look each piece asks for as many reads
// as fit in what is left of the budget were they as long as the longest
// seen, so the cache passes the budget by about one piece at most.
uint64_t reads_within(PrefetchedReader& reader, uint64_t limit, uint64_t budget) {
  const std::vector<tolp::Read>& cached = reader.prefetched();
  uint64_t bases = 0;
  uint64_t longest = 1;
  size_t counted = 0;
  size_t piece = kFirstLook;
  while (cached.size() < limit) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(piece, limit - cached.size()));
    const size_t got = reader.prefetch(wanted);
    for (; counted < cached.size(); ++counted) {
      const uint64_t length = cached[counted].sequence.size();
      if (bases + length > budget) return std::max<uint64_t>(1, counted);
      bases += length;
      longest = std::max(longest, length);
    }
    if (got < wanted) break;
    piece = static_cast<size_t>(std::max<uint64_t>(1, (budget - bases) / longest));
  }
  return limit;
}

// The size that side-by-side inputs settle, with every input looked at at
// once: the first look decodes and parses a block of each input, which one
// after the other delayed the start of a paired run by a block's decoding.
// The size is the one a look in turn would settle (each input's answer is
// `limit` cut at its first read past the budget, so the smallest answer
// is the same either way); an input's cache may then hold more reads than
// the block size, but no more bases than about the budget.
uint64_t smallest_within(std::vector<std::unique_ptr<PrefetchedReader>>& readers,
                         uint64_t limit, uint64_t budget) {
  std::vector<uint64_t> sizes(readers.size(), limit);
  // A failure is kept per input and the first input's raised, so that two
  // faulty inputs fail the same way whichever thread finds its fault first.
  std::vector<std::exception_ptr> failures(readers.size());
  isolated_parallel_for(readers.size(), [&](size_t r) {
    try {
      sizes[r] = reads_within(*readers[r], limit, budget);
    } catch (...) {
      failures[r] = std::current_exception();
    }
  });
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
  return *std::min_element(sizes.begin(), sizes.end());
}

}  // namespace

QualitiesNeeded::QualitiesNeeded(std::string operation)
    : operation_(std::move(operation)), previous_(innermost_need) {
  innermost_need = this;
}

QualitiesNeeded::~QualitiesNeeded() { innermost_need = previous_; }

const QualitiesNeeded* QualitiesNeeded::current() { return innermost_need; }

RunInputs open_run_inputs(const std::vector<std::string>& inputs, tolp::TolpRunConfig config,
                          MemStore& store, bool parallel_decode, InputOrder order,
                          uint64_t block_bases) {
  std::vector<std::unique_ptr<PrefetchedReader>> prefetched;
  prefetched.reserve(inputs.size());
  std::vector<std::string> without_qualities;
  for (InputReader& reader : open_readers(inputs, store, parallel_decode, order)) {
    if (!reader->has_qualities()) without_qualities.push_back(inputs[prefetched.size()]);
    prefetched.push_back(std::make_unique<PrefetchedReader>(std::move(reader)));
  }
  if (const QualitiesNeeded* need = QualitiesNeeded::current(); need && !without_qualities.empty())
    refuse_missing_qualities(need->operation(), without_qualities.front());
  uint64_t blocksize = config.blocksize;
  if (parallel_decode && order == InputOrder::side_by_side && prefetched.size() > 1) {
    blocksize = smallest_within(prefetched, blocksize, block_bases);
  } else {
    // Each input is looked at only up to the size the ones before it
    // chose, so no cache holds more than one block of the run.
    for (auto& reader : prefetched) {
      blocksize = reads_within(*reader, blocksize, block_bases);
      if (order == InputOrder::one_after_another && !reader->prefetched().empty()) break;
    }
  }
  const uint64_t cut_to = blocksize < config.blocksize ? block_bases : 0;
  config.blocksize = blocksize;
  RunInputs opened{{}, config, cut_to, std::move(without_qualities)};
  opened.readers.reserve(prefetched.size());
  for (auto& reader : prefetched) opened.readers.emplace_back(std::move(reader));
  return opened;
}

}  // namespace tolp_internal
