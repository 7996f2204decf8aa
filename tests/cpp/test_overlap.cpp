#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// The placement rule, one position at a time: what the sixteen-at-once
// comparison must agree with.
Overlap reference_overlap(const std::string& a, const std::string& b, int min_overlap,
                          double rate, bool n_is_mismatch) {
  auto is_n = [](char c) { return c == 'N' || c == 'n'; };
  const int longest = static_cast<int>(std::min(a.size(), b.size()));
  if (longest < min_overlap) return {0, 0};
  for (int length = longest; length >= min_overlap; --length) {
    const int allowed = rate >= 1 ? length : std::min(length, static_cast<int>(std::ceil(length * rate)));
    int count = 0;
    for (int j = 0; j < length; ++j) {
      const char x = a[a.size() - length + j], y = b[j];
      if (x != y || (n_is_mismatch && (is_n(x) || is_n(y)))) ++count;
    }
    if (count <= allowed) return {length, count};
  }
  return {0, -1};
}

TEST(FindOverlap, AgreesWithThePositionByPositionRuleOnMates) {
  std::mt19937 random(7);
  const std::string bases = "ACGTNn";
  auto mutate = [&](std::string s, double rate) {
    for (char& c : s)
      if (std::uniform_real_distribution<double>(0, 1)(random) < rate) c = bases[random() % 6];
    return s;
  };
  for (int trial = 0; trial < 3000; ++trial) {
    const int length = static_cast<int>(random() % 200);
    std::string fragment;
    for (int i = 0; i < length + 100; ++i) fragment += bases[random() % 4];
    const int shift = static_cast<int>(random() % (length + 1));
    const std::string a = fragment.substr(0, length);
    const std::string b = mutate(fragment.substr(shift, length), trial % 3 == 0 ? 0.3 : 0.05);
    const int min_overlap = 1 + static_cast<int>(random() % 40);
    const double rate = (trial % 5) * 0.05;
    const bool n_is_mismatch = trial % 2 == 0;
    const Overlap got = overlap(a, b, min_overlap, rate, n_is_mismatch);
    const Overlap want = reference_overlap(a, b, min_overlap, rate, n_is_mismatch);
    ASSERT_EQ(got.length, want.length) << "trial " << trial;
    ASSERT_EQ(got.mismatches, want.mismatches) << "trial " << trial;
  }
}

}  // namespace
