// Where every run opens its inputs and settles its block size.
//
// A block holds up to `blocksize` reads, and a run keeps a few blocks of
// every input in flight, so a block of 65535 long reads would hold
// gigabytes. Before a run is built, the first reads of its inputs are
// therefore taken into a cache and counted: when a block's worth of them
// holds more than kBlockBases bases, the run's block size becomes the
// number of reads within that budget (at least 1), for every input and
// every block. The engines number reads by block_number * blocksize and
// cut container outputs every blocksize reads, so one size for the whole
// run keeps both right; a run given that size explicitly writes the same
// bytes. The cached reads are handed out first (PrefetchedReader).
#ifndef TOLP_ENGINE_RUN_INPUTS_H
#define TOLP_ENGINE_RUN_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "container/mem_store.h"
#include "core/read.h"
#include "engine/input_order.h"
#include "io/input_reader.h"

namespace tolp_internal {

// Bases (sequence letters; each has a quality byte as well) that a block
// of one input may hold before the run's blocks get fewer reads. 65535
// reads of 300 bases, the longest of short-read instruments, fit, so runs
// of such reads keep the block size they were given. It is no larger: a
// run at 6 threads holds about a dozen blocks of every input at once, and
// pairs of long reads at this budget peak near 1 GB (bench/long_reads.sh).
constexpr uint64_t kBlockBases = 20000000;
static_assert(kBlockBases >= 65535ull * 300, "short-read runs must keep their block size");

struct RunInputs {
  std::vector<InputReader> readers;  // in input order, cached reads first
  tolp::TolpRunConfig config;        // the run's, with the block size it reads in
  uint64_t block_bases = 0;          // the budget config.blocksize was cut to, or 0
  // The inputs whose reads have no qualities (FASTA, by name or, for a
  // stream, by content), for the outputs that need them.
  std::vector<std::string> without_qualities;
};

// While one lives on a thread, the runs that thread starts read qualities
// (their operation's kernel does): open_run_inputs refuses an input that
// has none with require_qualities' message. require_qualities refuses a
// FASTA input by its name before anything is opened; this catches those
// only their content tells (FASTA on standard input or a pipe).
class QualitiesNeeded {
 public:
  explicit QualitiesNeeded(std::string operation);
  ~QualitiesNeeded();
  QualitiesNeeded(const QualitiesNeeded&) = delete;
  QualitiesNeeded& operator=(const QualitiesNeeded&) = delete;

  // The innermost scope of this thread, or nullptr.
  static const QualitiesNeeded* current();
  const std::string& operation() const { return operation_; }

 private:
  std::string operation_;
  const QualitiesNeeded* previous_;
};

// Opens `inputs` (a .mem key from `store`, any other path through
// InputReader, with `parallel_decode`) and sets config.blocksize to the
// size the run reads in: side by side, the smallest any input's first
// reads call for; one after another (concatenation), the first input with
// any read decides, since caching a block of every input would hold one
// block per input whatever their reads.
RunInputs open_run_inputs(const std::vector<std::string>& inputs, tolp::TolpRunConfig config,
                          MemStore& store, bool parallel_decode, InputOrder order,
                          uint64_t block_bases = kBlockBases);

}  // namespace tolp_internal

#endif
