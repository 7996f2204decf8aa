// How many threads the running job may use: the cap its host puts on
// oneTBB for the run (tbb::global_control, set from the run's `threads`),
// within the current arena. The arena's own concurrency does not show
// that cap, and the cap alone does not show a smaller arena. Libraries
// with pools of their own (htslib's) are given this many.
#ifndef TOLP_CORE_RUN_THREADS_H
#define TOLP_CORE_RUN_THREADS_H

#include <algorithm>
#include <cstddef>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

namespace tolp_internal {

inline size_t run_thread_count() {
  return std::min<size_t>(
      static_cast<size_t>(tbb::this_task_arena::max_concurrency()),
      tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
}

}  // namespace tolp_internal

#endif
