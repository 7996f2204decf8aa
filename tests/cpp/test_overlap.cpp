#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ops/overlap.h"

namespace {

struct Overlap {
  int length;
  int mismatches;
};

Overlap overlap(const std::string& a, const std::string& b, int min_overlap, double rate,
                bool n_is_mismatch = true) {
  int mismatches = 12345;
  const int length = tolp_internal::find_overlap(a.data(), static_cast<int>(a.size()), b.data(),
                                                 static_cast<int>(b.size()), min_overlap, rate,
                                                 mismatches, n_is_mismatch);
  return {length, mismatches};
}

TEST(FindOverlap, FindsTheLongestAcceptableEndToStartPlacement) {
  struct Case {
    const char* seq1;
    const char* seq2;
    int min_overlap;
    double rate;
    bool n_is_mismatch;
    int length;
    int mismatches;
  } cases[] = {
      // Lengths 8 and 7 fail, 6 matches exactly.
      {"ACGTACGT", "GTACGTTT", 4, 0, true, 6, 0},
      {"ACGTACGT", "GTACGTTT", 7, 0, true, 0, -1},
      // Too short to try any length.
      {"ACG", "ACGTT", 4, 0, true, 0, 0},
      {"AAAA", "AAAAAA", 1, 0, true, 4, 0},
      // The mates extend past each other's start: never tried.
      {"ACGTAAAA", "GGGGACGT", 4, 0, true, 0, -1},
      // 0.1 of 15 allows ceil(1.5) = 2 mismatches, not 3.
      {"AAAAAAAAAAAAAAA", "ACAAAAAAAAAAAAC", 15, 0.1, true, 15, 2},
      {"AAAAAAAAAAAAAAA", "ACAAAAAACAAAAAC", 15, 0.1, true, 0, -1},
      // N mismatches even against N, unless asked otherwise.
      {"ACGN", "ACGN", 4, 0, true, 0, -1},
      {"ACGn", "ACGn", 4, 0, false, 4, 0},
      {"ACGN", "ACGA", 4, 0, false, 0, -1},
      {"ACGN", "ACGA", 4, 0.25, false, 4, 1},
      // A rate of 1 accepts the longest length whatever it holds.
      {"ACGT", "TGCA", 1, 1, true, 4, 4},
      // min_overlap 0 runs down to length 0 and reports no overlap.
      {"A", "C", 0, 0, true, 0, 0},
  };
  for (const auto& c : cases) {
    const Overlap got = overlap(c.seq1, c.seq2, c.min_overlap, c.rate, c.n_is_mismatch);
    EXPECT_EQ(got.length, c.length) << c.seq1 << " / " << c.seq2 << " min " << c.min_overlap;
    EXPECT_EQ(got.mismatches, c.mismatches) << c.seq1 << " / " << c.seq2;
  }
}

TEST(FindOverlap, ARateThatIsNotANumberOrOutOfRangeStaysDefined) {
  EXPECT_EQ(overlap("ACGT", "ACGT", 4, std::nan("")).length, 4);
  EXPECT_EQ(overlap("ACGT", "ACGA", 4, std::nan("")).length, 0);
  EXPECT_EQ(overlap("ACGT", "ACGA", 4, -0.5).length, 0);
  const Overlap huge = overlap("ACGT", "TGCA", 4, 1e300);
  EXPECT_EQ(huge.length, 4);
  EXPECT_EQ(huge.mismatches, 4);
}

}  // namespace
