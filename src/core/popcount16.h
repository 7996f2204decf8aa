// Set bits of a 16-bit mask (a movemask of 16 byte compares), inline on
// every target: for the default x86-64 target, which has no POPCNT
// instruction, compilers turn __builtin_popcount into a call to libgcc,
// and that call cost the overlap search of a paired summary more than its
// compares did.
#ifndef TOLP_CORE_POPCOUNT16_H
#define TOLP_CORE_POPCOUNT16_H

namespace tolp_internal {

inline int popcount16(unsigned mask) {
#if defined(__POPCNT__)
  return __builtin_popcount(mask & 0xFFFFu);
#else
  mask &= 0xFFFFu;
  mask -= (mask >> 1) & 0x5555u;
  mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
  mask = (mask + (mask >> 4)) & 0x0F0Fu;
  return static_cast<int>((mask + (mask >> 8)) & 0x1Fu);
#endif
}

}  // namespace tolp_internal

#endif
