#include "engine/run_inputs.h"

#include <algorithm>
#include <memory>

#include "engine/prefetched_reader.h"
#include "engine/serial_engine.h"

namespace tolp_internal {

namespace {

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

}  // namespace

RunInputs open_run_inputs(const std::vector<std::string>& inputs, tolp::TolpRunConfig config,
                          MemStore& store, bool parallel_decode, InputOrder order,
                          uint64_t block_bases) {
  std::vector<std::unique_ptr<PrefetchedReader>> prefetched;
  prefetched.reserve(inputs.size());
  for (InputReader& reader : open_readers(inputs, store, parallel_decode))
    prefetched.push_back(std::make_unique<PrefetchedReader>(std::move(reader)));
  // Each input is looked at only up to the size the ones before it chose,
  // so no cache holds more than one block of the run.
  uint64_t blocksize = config.blocksize;
  for (auto& reader : prefetched) {
    blocksize = reads_within(*reader, blocksize, block_bases);
    if (order == InputOrder::one_after_another && !reader->prefetched().empty()) break;
  }
  const uint64_t cut_to = blocksize < config.blocksize ? block_bases : 0;
  config.blocksize = blocksize;
  RunInputs opened{{}, config, cut_to};
  opened.readers.reserve(prefetched.size());
  for (auto& reader : prefetched) opened.readers.emplace_back(std::move(reader));
  return opened;
}

}  // namespace tolp_internal
