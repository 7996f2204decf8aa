// Read strings are reused from block to block (a recycled block's reads are
// overwritten, not rebuilt), so each keeps the capacity of the longest
// content it ever held, and a string that grows takes up to twice what it
// needs. For short reads that is what makes a warm run allocate nothing.
// Over reads of 10 kb to 1 Mb it makes every string of every block trend
// to the longest read of the file, and a run's blocks, cut to a budget of
// bases (engine/run_inputs.h), hold several times those bases. Long
// content is therefore given a string of its own size unless the old one
// fits it closely: one allocation per long read, which costs little next
// to copying its bytes.
#ifndef TOLP_CORE_REUSED_STRING_H
#define TOLP_CORE_REUSED_STRING_H

#include <cstddef>
#include <string>

#include "core/read.h"

namespace tolp_internal {

// Larger than any short read's line, so runs of short reads keep every
// capacity and allocate nothing once warm.
constexpr size_t kKeptCapacity = size_t{1} << 16;

// Call before `text` gets `length` bytes of new content: past
// kKeptCapacity, a capacity below `length` or more than an eighth above it
// is let go, so that the content gets an allocation of its own size.
inline void release_excess_capacity(std::string& text, size_t length) {
  const size_t capacity = text.capacity();
  if (capacity <= kKeptCapacity && length <= kKeptCapacity) return;
  if (capacity < length || capacity - length > length / 8) std::string().swap(text);
}

// `text` = the `length` bytes at `from`, releasing excess capacity first.
inline void assign_reused(std::string& text, const char* from, size_t length) {
  release_excess_capacity(text, length);
  text.assign(from, length);
}

// `to` = a copy of `from`, each string as assign_reused.
inline void copy_read_reused(tolp::Read& to, const tolp::Read& from) {
  assign_reused(to.name, from.name.data(), from.name.size());
  assign_reused(to.sequence, from.sequence.data(), from.sequence.size());
  assign_reused(to.quality, from.quality.data(), from.quality.size());
}

}  // namespace tolp_internal

#endif
