// Reads by their mean quality rounded down, as FastQC bins them (the plain
// summary's avg_read_quality rounds to nearest instead). Scores are those
// of the detail tables: clamp(byte - offset, 0, kMaxDetailScore).
#ifndef TOLP_OPS_PER_SEQUENCE_QUALITY_H
#define TOLP_OPS_PER_SEQUENCE_QUALITY_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tolp_internal {

// Scores above this are counted as this: Phred+33 printable bytes end at 126.
constexpr int kMaxDetailScore = 93;

inline int detail_score(char byte, int offset) {
  const int value = static_cast<unsigned char>(byte) - offset;
  return value < 0 ? 0 : value > kMaxDetailScore ? kMaxDetailScore : value;
}

struct SequenceQualityAccum {
  std::array<uint64_t, kMaxDetailScore + 1> reads{};  // by mean score rounded down

  // `quality` is not empty.
  void add_read(std::string_view quality, int offset);
  // A read of `length` > 0 bases whose scores sum to `score_sum`: for a
  // caller that has summed them already, in its own pass over the scores.
  void add_score_sum(uint64_t score_sum, size_t length) { ++reads[score_sum / length]; }
  void add(const SequenceQualityAccum& other);
};

struct SequenceQualityRow {
  int quality;
  uint64_t count;
};

// By quality; only qualities some read has.
std::vector<SequenceQualityRow> per_sequence_quality_rows(const SequenceQualityAccum& accum);

}  // namespace tolp_internal

#endif
