// A flat open-addressing map from short sequences to counts. The bytes of
// every sequence live in one arena and the slots hold only a hash and an
// index, so adding a sequence allocates nothing per entry beyond amortised
// growth, and a lookup costs a hash, a probe or two and one comparison.
#ifndef TOLP_OPS_SEQUENCE_TABLE_H
#define TOLP_OPS_SEQUENCE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolp_internal {

// 64-bit hash of a byte string: eight bytes per multiply-and-rotate step,
// finished with a full avalanche so that the low bits index well.
uint64_t sequence_hash(std::string_view bytes);

class SequenceTable {
 public:
  static constexpr size_t kAbsent = static_cast<size_t>(-1);

  // Entry number of `sequence` (whose hash is `hash`), or kAbsent.
  size_t find(std::string_view sequence, uint64_t hash) const;
  // Entry number of `sequence`, added with count 0 when new. Entry numbers
  // are given in order of first insertion and never change.
  size_t insert(std::string_view sequence, uint64_t hash);

  size_t size() const { return entries_.size(); }
  std::string_view sequence(size_t entry) const;
  uint64_t hash(size_t entry) const { return entries_[entry].hash; }
  uint64_t& count(size_t entry) { return entries_[entry].count; }
  uint64_t count(size_t entry) const { return entries_[entry].count; }

 private:
  struct Entry {
    uint64_t hash;
    size_t offset;  // into bytes_
    uint32_t length;
    uint64_t count;
  };

  size_t slot_of(std::string_view sequence, uint64_t hash) const;
  static size_t entry_of(uint64_t held) { return static_cast<uint32_t>(held) - 1; }
  void grow();

  std::vector<Entry> entries_;
  std::string bytes_;
  // Entry number + 1 in the low half (0: an empty slot), the high half of
  // the entry's hash in the high half: a probe passes other entries without
  // reading them. Most reads are new sequences whose lookups fail, and the
  // entries, megabytes of them, are rarely in the caches.
  std::vector<uint64_t> slots_;
};

}  // namespace tolp_internal

#endif
