#include "engine/heap_policy.h"

#include <mutex>  // also defines __GLIBC__ on glibc

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tolp_internal {

namespace {
// Above the per-block lists of pointers and routes (8 bytes a read), which
// are reused from the arenas, below a block's reads and its encoded bytes.
constexpr int kMappedFrom = 4 << 20;
}  // namespace

void keep_large_allocations_mapped() {
#ifdef __GLIBC__
  static std::once_flag pinned;
  std::call_once(pinned, [] { mallopt(M_MMAP_THRESHOLD, kMappedFrom); });
#endif
}

void return_freed_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace tolp_internal
