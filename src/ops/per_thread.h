// Accumulators for operations that count while the engine runs. With
// several threads the parallel engine calls a kernel concurrently, so each
// worker thread gets its own element and nothing is locked; a serial run
// keeps a single element. Elements are combined on the calling thread once
// the run has returned.
#ifndef TOLP_OPS_PER_THREAD_H
#define TOLP_OPS_PER_THREAD_H

#include <tbb/enumerable_thread_specific.h>

namespace tolp_internal {

template <typename T>
class PerThread {
 public:
  explicit PerThread(bool per_thread) : per_thread_(per_thread) {}
  PerThread(const PerThread&) = delete;
  PerThread& operator=(const PerThread&) = delete;

  // The calling thread's element, created value-initialised on first use.
  T& local() { return per_thread_ ? locals_.local() : single_; }

  // Visits every element that was used (and the single one of a serial run).
  template <typename Visit>
  void for_each(Visit&& visit) const {
    if (!per_thread_) {
      visit(single_);
      return;
    }
    for (const T& element : locals_) visit(element);
  }

 private:
  bool per_thread_;
  T single_{};
  tbb::enumerable_thread_specific<T> locals_;
};

}  // namespace tolp_internal

#endif
