// A reader whose first reads were taken before the run began (to choose
// the run's block size, engine/run_inputs.h): read_block hands those out
// first, then goes on with the input, so no read is taken twice and a
// pipe or standard input works as well as a file.
#ifndef TOLP_ENGINE_PREFETCHED_READER_H
#define TOLP_ENGINE_PREFETCHED_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/input_reader.h"
#include "io/read_cache.h"
#include "io/reader.h"

namespace tolp_internal {

class PrefetchedReader : public IReader {
 public:
  explicit PrefetchedReader(InputReader input) : input_(std::move(input)) {}

  // Takes up to `n` more reads of the input into the cache and returns how
  // many it took; fewer than `n` once the input has ended or failed. A
  // failure is kept and thrown by read_block where the input would have
  // thrown it, after the reads before it, so a run fails at the same read
  // with the same message as without the cache.
  size_t prefetch(size_t n) { return cache_.take(input_.reader(), n); }
  // The reads taken so far and not yet handed out.
  const std::vector<tolp::Read>& prefetched() const { return cache_.reads(); }

  // The cached reads first, then the input's.
  void read_block(std::vector<tolp::Read>& reads, size_t n) override;
  // Bytes and lines are the input's own; asking for them while reads are
  // cached would skip those reads, which is a logic error.
  size_t read(char* buffer, size_t length) override;
  bool read_line(std::string& line) override;
  uint64_t bytes_consumed() const override { return input_.reader().bytes_consumed(); }
  // Prefetched reads count as delivered already.
  uint64_t records_delivered() const override { return input_.reader().records_delivered(); }
  bool has_qualities() const override { return input_.reader().has_qualities(); }

 private:
  void check_drained() const;

  InputReader input_;
  ReadCache cache_;
};

}  // namespace tolp_internal

#endif
