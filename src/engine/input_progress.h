// How far a run has come through its input files, for the host's progress
// report. A run publishes its readers for its lifetime on the thread that
// started it, the thread that also polls for interrupts; the poll reads
// the readers' byte counts, which they keep safe to read from any thread.
#ifndef TOLP_ENGINE_INPUT_PROGRESS_H
#define TOLP_ENGINE_INPUT_PROGRESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input_order.h"
#include "io/input_reader.h"

namespace tolp_internal {

struct InputProgress {
  uint64_t consumed = 0;  // bytes the readers have taken from their files
  uint64_t total = 0;     // sizes of the input files that are regular files
  uint64_t records = 0;   // reads the readers have handed out, of all inputs
};

// Publishes `readers` (opened from `inputs`, read in `order`) as this
// thread's current run while it lives; a run started inside it (from an R
// function, say) takes over and gives back on its end. A file whose
// records are dealt to several inputs counts once.
class ProgressScope {
 public:
  ProgressScope(const std::vector<InputReader>& readers, const std::vector<std::string>& inputs,
                InputOrder order = InputOrder::side_by_side);
  ~ProgressScope();
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  friend InputProgress current_input_progress();
  const std::vector<InputReader>& readers_;
  uint64_t total_ = 0;
  ProgressScope* previous_;
};

// The progress of the innermost run of this thread; zero when none runs.
InputProgress current_input_progress();

}  // namespace tolp_internal

#endif
