#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <functional>
#include <string>
#include <vector>

#include "ops/overlap.h"
#include "ops/overlap_seeds.h"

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
      if (count > allowed) break;  // this length fails whatever follows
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

// Random bases, and the same with substitutions at `rate` of them (never
// to the same base, so each one is a mismatch); the places changed go to
// `changed` when given.
std::string random_bases(std::mt19937& random, size_t n) {
  std::string s(n, 'A');
  for (char& c : s) c = "ACGT"[random() % 4];
  return s;
}

std::string substituted(std::mt19937& random, std::string s, double rate,
                        std::vector<size_t>* changed = nullptr) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::uniform_real_distribution<double>(0, 1)(random) >= rate) continue;
    const char* others = s[i] == 'A' ? "CGT" : s[i] == 'C' ? "AGT" : s[i] == 'G' ? "ACT" : "ACG";
    s[i] = others[random() % 3];
    if (changed) changed->push_back(i);
  }
  return s;
}

// Mates of one fragment: seq1 its first len1 bases, seq2 its bases from
// len1 - overlap on, len2 of them, so that they overlap by `overlap`
// bases (0: seq2 starts after seq1's end).
struct Mates {
  std::string seq1, seq2;
};

Mates mates_of(std::mt19937& random, size_t len1, size_t len2, size_t overlap) {
  const std::string fragment = random_bases(random, len1 + len2 + 50);
  const size_t start = overlap > 0 ? len1 - overlap : len1 + 50;
  return {fragment.substr(0, len1), fragment.substr(start, len2)};
}

// Around the length up to which every length is tried, the seeded search
// above it must give what trying every length gives: mates just shorter,
// as long as and just longer than the bound, overlapping by lengths on
// both sides of it or not at all, with substitutions, N and the limits
// the callers use.
TEST(FindOverlap, AgreesWithEveryLengthTriedAroundTheExhaustiveBound) {
  std::mt19937 random(11);
  const int bound = tolp_internal::kExhaustiveOverlap;
  const int near[] = {bound - 2, bound - 1, bound, bound + 1, bound + 2, bound + 40, 3 * bound};
  int seeded = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const size_t len1 = static_cast<size_t>(near[random() % 7]);
    const size_t len2 = static_cast<size_t>(near[random() % 7]);
    const size_t longest = std::min(len1, len2);
    const size_t overlap_choices[] = {0,
                                      longest,
                                      longest - random() % 3,
                                      static_cast<size_t>(bound) - 1 + random() % 3,
                                      40 + random() % (longest - 40)};
    const size_t shared = std::min(longest, overlap_choices[trial % 5]);
    Mates m = mates_of(random, len1, len2, shared);
    m.seq2 = substituted(random, m.seq2, trial % 3 == 0 ? 0.0 : trial % 3 == 1 ? 0.005 : 0.04);
    if (trial % 7 == 0) m.seq2[random() % len2] = 'N';
    const double rates[] = {0, 0.05, 0.1, 0.2};
    const double rate = rates[trial % 4];
    const int min_overlap = trial % 11 == 0 ? bound + 1 : 1 + static_cast<int>(random() % 40);
    const bool n_is_mismatch = trial % 2 == 0;
    const Overlap got = overlap(m.seq1, m.seq2, min_overlap, rate, n_is_mismatch);
    const Overlap want = reference_overlap(m.seq1, m.seq2, min_overlap, rate, n_is_mismatch);
    ASSERT_EQ(got.length, want.length) << "trial " << trial << ": " << len1 << " and " << len2
                                       << " bases overlapping by " << shared;
    ASSERT_EQ(got.mismatches, want.mismatches) << "trial " << trial;
    seeded += got.length > bound;
  }
  // The comparison covered the seeded lengths, not only the exhaustive ones.
  EXPECT_GT(seeded, 30);
}

// Long mates with a known overlap and a few substitutions in it: the
// search finds exactly that overlap and counts exactly those mismatches,
// wherever in the overlap they fall (also all at its start, where the
// densest seeds lie), with the limits of merging and of read-through.
TEST(FindOverlap, FindsTheTrueOverlapOfLongMates) {
  std::mt19937 random(5);
  struct Case {
    size_t len1, len2, overlap;
    double substitution_rate;
  } cases[] = {
      {10000, 10000, 10000, 0.001},  {10000, 12000, 2500, 0.002},
      {100000, 100000, 60000, 0.001}, {100000, 150000, 2049, 0.0},
      {150000, 100000, 99999, 0.003}, {1000000, 1000000, 400000, 0.001},
      {1000000, 800000, 800000, 0.0005},
  };
  for (const Case& c : cases) {
    for (const double limit : {0.05, 0.1}) {
      Mates m = mates_of(random, c.len1, c.len2, c.overlap);
      std::vector<size_t> changed;
      m.seq2 = substituted(random, m.seq2, c.substitution_rate, &changed);
      const int in_overlap = static_cast<int>(
          std::count_if(changed.begin(), changed.end(), [&](size_t at) { return at < c.overlap; }));
      const Overlap got = overlap(m.seq1, m.seq2, 30, limit);
      EXPECT_EQ(got.length, static_cast<int>(c.overlap)) << c.len1 << " / " << c.len2;
      EXPECT_EQ(got.mismatches, in_overlap) << c.len1 << " / " << c.len2;
    }
  }
  // Errors crowded at the overlap's start spoil the first seeds only.
  Mates m = mates_of(random, 50000, 50000, 30000);
  for (size_t at = 0; at < 120; at += 6) m.seq2[at] = m.seq2[at] == 'A' ? 'C' : 'A';
  const Overlap got = overlap(m.seq1, m.seq2, 30, 0.1);
  EXPECT_EQ(got.length, 30000);
  EXPECT_EQ(got.mismatches, 20);
}

// What the seeded search gives on long mates that do not overlap, or that
// are made of one base: what trying every length gives (checked on mates
// short enough for that), and on a run of one base the whole length,
// which seeds cannot propose since every place proposes another.
TEST(FindOverlap, LongMatesWithoutOverlapOrOfOneBaseAsEveryLengthGives) {
  std::mt19937 random(3);
  for (int trial = 0; trial < 6; ++trial) {
    const Mates m = mates_of(random, 6000 + 1000 * trial, 9000, 0);
    const int min_overlap = trial % 2 == 0 ? 1 : 30;
    const Overlap got = overlap(m.seq1, m.seq2, min_overlap, 0.1);
    const Overlap want = reference_overlap(m.seq1, m.seq2, min_overlap, 0.1, true);
    EXPECT_EQ(got.length, want.length) << "trial " << trial;
    EXPECT_EQ(got.mismatches, want.mismatches) << "trial " << trial;
  }
  const std::string run(300000, 'A');
  const Overlap whole = overlap(run, run.substr(0, 200000), 30, 0.0);
  EXPECT_EQ(whole.length, 200000);
  EXPECT_EQ(whole.mismatches, 0);
}

// The seeds propose the true length first among few, not every length
// that shares a k-mer by chance: the candidates stay bounded on long
// random mates.
TEST(SeededOverlapLengths, ProposeTheTrueLengthAmongBoundedCandidates) {
  std::mt19937 random(9);
  const Mates m = mates_of(random, 500000, 500000, 123456);
  const std::vector<int> lengths = tolp_internal::seeded_overlap_lengths(
      m.seq1.data(), static_cast<int>(m.seq1.size()), m.seq2.data(), 3000, 500000);
  ASSERT_FALSE(lengths.empty());
  EXPECT_LE(lengths.size(), static_cast<size_t>(tolp_internal::kMaxOverlapCandidates));
  EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end(), std::greater<int>()));
  EXPECT_NE(std::find(lengths.begin(), lengths.end(), 123456), lengths.end());
  for (const int length : lengths) {
    EXPECT_GT(length, 3000);
    EXPECT_LE(length, 500000);
  }
  // Nothing to propose above the longest length asked for.
  EXPECT_TRUE(tolp_internal::seeded_overlap_lengths(m.seq1.data(), 500000, m.seq2.data(), 100000,
                                                    100000)
                  .empty());
}

}  // namespace
