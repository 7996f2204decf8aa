/*
 * Stores distinct byte strings and finds them again by linear probing over slots whose number is a
 * power of two. insert grows the slots before it probes, so slot_of meets an empty slot and ends;
 * find answers for a table without slots itself, because slot_of needs at least one. The caller
 * supplies the hash and must give the same one for the same bytes, or a stored sequence is not
 * recognised.
 */
#include "ops/sequence_table.h"

#include <cstring>

namespace tolp_internal {

namespace {

constexpr uint64_t kMultiplier1 = 0x9E3779B97F4A7C15ULL;
constexpr uint64_t kMultiplier2 = 0xC2B2AE3D27D4EB4FULL;

inline uint64_t rotate_left(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

inline uint64_t avalanche(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  x ^= x >> 33;
  return x;
}

// Slots stay at most half full, so probes are short.
constexpr size_t kFirstSlots = 1024;

}  // namespace

uint64_t sequence_hash(std::string_view bytes) {
  // The length goes into the seed because the tail is padded with zeros: without it "A" and "A"
  // followed by a zero byte would hash alike.
  uint64_t h = kMultiplier2 ^ (bytes.size() * kMultiplier1);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = rotate_left(h ^ (word * kMultiplier1), 29) * kMultiplier2;
    p += 8;
    left -= 8;
  }
  if (left > 0) {
    uint64_t word = 0;
    std::memcpy(&word, p, left);
    h = rotate_left(h ^ (word * kMultiplier1), 29) * kMultiplier2;
  }
  return avalanche(h);
}

// The view points into bytes_, and a later insert may move that buffer.
std::string_view SequenceTable::sequence(size_t entry) const {
  const Entry& e = entries_[entry];
  return std::string_view(bytes_.data() + e.offset, e.length);
}

// The slot holding `sequence`, or the empty slot where it would go.
size_t SequenceTable::slot_of(std::string_view sequence, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  const uint64_t tag = hash >> 32;
  for (size_t slot = static_cast<size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const uint64_t held = slots_[slot];
    if (held == 0) return slot;
    if (held >> 32 != tag) continue;
    const Entry& e = entries_[entry_of(held)];
    if (e.hash == hash && e.length == sequence.size() &&
        std::memcmp(bytes_.data() + e.offset, sequence.data(), sequence.size()) == 0)
      return slot;
  }
}

size_t SequenceTable::find(std::string_view sequence, uint64_t hash) const {
  if (slots_.empty()) return kAbsent;
  const uint64_t held = slots_[slot_of(sequence, hash)];
  return held == 0 ? kAbsent : entry_of(held);
}

size_t SequenceTable::insert(std::string_view sequence, uint64_t hash) {
  // With 1024 slots, 512 entries fit; the next call computes 1026 and doubles the slots first.
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const size_t slot = slot_of(sequence, hash);
  if (slots_[slot] != 0) return entry_of(slots_[slot]);
  // The offset is the arena's size before the append, so this must come first.
  entries_.push_back({hash, bytes_.size(), static_cast<uint32_t>(sequence.size()), 0});
  bytes_.append(sequence.data(), sequence.size());
  slots_[slot] = (hash >> 32 << 32) | entries_.size();
  return entries_.size() - 1;
}

// Entries are distinct, so they are placed again by their stored hash without comparing bytes.
void SequenceTable::grow() {
  std::vector<uint64_t> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, 0);
  const size_t mask = slots_.size() - 1;
  for (uint64_t held : old) {
    if (held == 0) continue;
    size_t slot = static_cast<size_t>(entries_[entry_of(held)].hash) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = held;
  }
}

}  // namespace tolp_internal
