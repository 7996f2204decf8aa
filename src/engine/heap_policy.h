// How the parallel engine keeps glibc's heap from holding on to memory the
// run no longer uses. Both are no-ops with other C libraries.
#ifndef TOLP_ENGINE_HEAP_POLICY_H
#define TOLP_ENGINE_HEAP_POLICY_H

namespace tolp_internal {

// Read vectors and encoded output are allocated on one thread and freed on
// another, megabytes at a time. glibc raises its mmap and trim thresholds
// with every large chunk freed, so after the first blocks such chunks come
// from the per-thread arenas, where freed space stays resident: a filter
// at 8 threads held about 70 MiB more than it used. Pinning the mmap
// threshold (at 4 MiB) stops that adjustment: the largest chunks get
// mappings of their own, which go back to the system when freed, and the
// arenas are trimmed as in a fresh process. This is process-wide and stays
// after the run.
void keep_large_allocations_mapped();

// Gives free space inside the arenas back to the system.
void return_freed_memory();

}  // namespace tolp_internal

#endif
