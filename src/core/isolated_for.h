// A parallel loop that cannot deadlock the flow graphs. While a thread
// waits for the iterations of a plain tbb::parallel_for it may pick up any
// other task, for example a serial graph stage that then waits for work
// this very loop holds. Inside an isolated region the waiting thread runs
// only this loop's own iterations.
#ifndef TOLP_CORE_ISOLATED_FOR_H
#define TOLP_CORE_ISOLATED_FOR_H

#include <cstddef>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace tolp_internal {

// body(i) for every i in [0, n), spread over oneTBB's threads.
template <typename Body>
void isolated_parallel_for(size_t n, const Body& body) {
  tbb::this_task_arena::isolate([&] { tbb::parallel_for(size_t(0), n, body); });
}

}  // namespace tolp_internal

#endif
