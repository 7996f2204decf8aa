/*
 * Checks the Hamming-distance kernels, the matchers built around them, the limit rule and the
 * memory layout of the result. The kernel tests loop over one table of function pointers, so the
 * dispatching entry, the scalar code and, where built, the SSE2 code must meet the same
 * expectations. Hand-written cases fix the edges, and random strings are compared with a plain
 * counting loop that stops at no limit. The matcher tests compare start, end and distance
 * together; a failed match is 0, 0 and the no-match distance.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "match/hamming_kernel.h"
#include "match/matchers.h"

namespace {

// Has two roles: the distance returned when nothing matches and, passed as a limit, one that the
// counts in these tests stay below, so the true count comes back.
constexpr int kNone = tolp::kNoMatchDistance;

using Kernel = int (*)(const char*, const char*, uint64_t, int, char);

struct NamedKernel {
  const char* name;
  Kernel kernel;
};

// Every implementation the build has, plus the dispatching entry.
std::vector<NamedKernel> kernels() {
  std::vector<NamedKernel> all = {{"dispatch", tolp_global_hamming_distance},
                                  {"scalar", tolp_internal::hamming_distance_scalar}};
#ifdef __SSE2__
  all.push_back({"sse2", tolp_internal::hamming_distance_sse2});
#endif
  return all;
}

// Independent reference: count every mismatch, then apply the limit.
int reference_distance(const std::string& a, const std::string& b, int max_distance,
                       char wildcard) {
  // The loop runs over the length of a, so b must be at least as long. Under a negative limit even
  // a count of 0 fails the last comparison and gives kNone.
  int count = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // A wildcard of 0 means none is set; without that check a NUL byte in either string would
    // match anything.
    const bool wild = wildcard != 0 && (a[i] == wildcard || b[i] == wildcard);
    if (a[i] != b[i] && !wild) ++count;
  }
  return count <= max_distance ? count : kNone;
}

void expect_match(const MatchResult& m, uint64_t start, uint64_t end, int distance,
                  const std::string& what) {
  EXPECT_EQ(m.start, start) << what;
  EXPECT_EQ(m.end, end) << what;
  EXPECT_EQ(m.distance, distance) << what;
}

TEST(HammingKernel, WildcardMatchesAnyByteOnEitherSide) {
  for (const auto& k : kernels()) {
    EXPECT_EQ(k.kernel("ANGT", "ACGT", 4, 0, 'N'), 0) << k.name;
    EXPECT_EQ(k.kernel("ACGT", "ANGT", 4, 0, 'N'), 0) << k.name;
    EXPECT_EQ(k.kernel("ANGT", "ACGT", 4, 0, 0), kNone) << k.name;
    // With no wildcard a NUL byte is an ordinary byte.
    EXPECT_EQ(k.kernel(std::string("A\0GT", 4).data(), "ACGT", 4, 5, 0), 1) << k.name;
  }
}

TEST(HammingKernel, CountsMismatchesInBothBlocksAndTheTail) {
  const std::string a(40, 'A');
  std::string b = a;
  b[5] = 'C';   // first 16-byte block
  b[20] = 'G';  // second block
  b[35] = 'T';  // 8-byte tail
  for (const auto& k : kernels()) {
    EXPECT_EQ(k.kernel(a.data(), b.data(), 40, 3, 0), 3) << k.name;
    EXPECT_EQ(k.kernel(a.data(), b.data(), 40, 2, 0), kNone) << k.name;
    EXPECT_EQ(k.kernel(a.data(), b.data(), 40, kNone, 0), 3) << k.name;
    // A wildcard in a block masks the mismatch at that position only.
    std::string c = b;
    // Position 20 no longer counts, while 5 and 35 still do, so the distance drops from 3 to 2 and
    // fits the limit.
    c[20] = 'N';
    EXPECT_EQ(k.kernel(a.data(), c.data(), 40, 2, 'N'), 2) << k.name;
    EXPECT_EQ(k.kernel(a.data(), b.data(), 0, 0, 0), 0) << k.name;
  }
}

TEST(HammingKernel, NegativeLimitAcceptsNothing) {
  // The string is compared with itself, so the count is 0 and only the limit of -1 can reject it.
  // Lengths 0, 3, 16 and 20 give no bytes, a tail alone, one full 16-byte block, and a block with
  // a tail.
  const std::string s = "ACGTACGTACGTACGTACGT";
  for (const auto& k : kernels())
    for (uint64_t len : {0u, 3u, 16u, 20u})
      EXPECT_EQ(k.kernel(s.data(), s.data(), len, -1, 0), kNone) << k.name << " " << len;
}

TEST(HammingKernel, EveryImplementationAgreesWithTheReferenceOnRandomStrings) {
  std::mt19937 rng(20240601);
  const std::string alphabet = "ACGTN";
  std::uniform_int_distribution<int> base(0, 4), length(0, 100), coin(0, 1);
  auto random_string = [&](int n) {
    std::string s(n, 'A');
    for (char& c : s) c = alphabet[base(rng)];
    return s;
  };
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = length(rng);
    const std::string a = random_string(n);
    std::string b = a;
    // Mostly similar strings, so that limits around the true count matter.
    const int edits = std::uniform_int_distribution<int>(0, n / 4 + 1)(rng);
    // An edit may hit a position twice or write the base already there, so the number of edits is
    // only an upper bound on the distance. Empty strings are skipped because 0 to n - 1 would be
    // an invalid range.
    for (int e = 0; e < edits && n > 0; ++e)
      b[std::uniform_int_distribution<int>(0, n - 1)(rng)] = alphabet[base(rng)];
    if (coin(rng) == 0 && trial % 7 == 0) b = random_string(n);
    const int limits[] = {std::uniform_int_distribution<int>(-2, n + 2)(rng), 0, kNone};
    const char wildcard = coin(rng) ? 'N' : 0;
    for (int limit : limits) {
      const int expected = reference_distance(a, b, limit, wildcard);
      for (const auto& k : kernels())
        ASSERT_EQ(k.kernel(a.data(), b.data(), n, limit, wildcard), expected)
            << k.name << " a=" << a << " b=" << b << " limit=" << limit;
      ASSERT_EQ(tolp_global_hamming_distance(b.data(), a.data(), n, limit, wildcard), expected)
          << "not symmetric";
    }
  }
}

// Positions count from 0 and the end is inclusive. In "contains best, not first" the windows at 0
// to 5 differ from AAAA in 2, 3, 2, 1, 1 and 1 places: start 0 is within the limit of 2, yet 3
// wins as the leftmost of the lowest counts. An empty pattern gives 0, 0, 0, so only the distance
// tells it from a failure.
TEST(HammingMatchers, WorkedExamples) {
  struct Case {
    const char* what;
    tolp::Matcher matcher;
    std::string pattern, text;
    int max_distance;
    MatchResult expected;
  } cases[] = {
      {"starts exact", tolp_hm_starts, "ACG", "ACGTT", 0, {0, 2, 0}},
      {"starts text too short", tolp_hm_starts, "ACG", "AC", kNone, {0, 0, kNone}},
      {"starts empty pattern", tolp_hm_starts, "", "ACGT", 0, {0, 0, 0}},
      {"starts one substitution", tolp_hm_starts, "AGG", "ACGTT", 1, {0, 2, 1}},
      {"starts over the limit", tolp_hm_starts, "AGG", "ACGTT", 0, {0, 0, kNone}},
      {"starts only at the start", tolp_hm_starts, "CGT", "ACGTT", 0, {0, 0, kNone}},
      {"contains first exact", tolp_hm_contains, "CGT", "ACGTCGT", 0, {1, 3, 0}},
      {"contains leftmost tie", tolp_hm_contains, "AAA", "CAACAAC", 1, {0, 2, 1}},
      {"contains best, not first", tolp_hm_contains, "AAAA", "ACCAGAAAC", 2, {3, 6, 1}},
      {"contains nothing close", tolp_hm_contains, "AAAA", "ACCAGAAAC", 0, {0, 0, kNone}},
      {"contains text too short", tolp_hm_contains, "ACGT", "ACG", kNone, {0, 0, kNone}},
      {"contains empty pattern", tolp_hm_contains, "", "", 0, {0, 0, 0}},
      {"global lengths differ", tolp_hm_global, "ACGT", "ACG", kNone, {0, 0, kNone}},
      {"global one substitution", tolp_hm_global, "ACGT", "AGGT", 1, {0, 3, 1}},
      {"global empty", tolp_hm_global, "", "", 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const MatchResult m = c.matcher(c.pattern, c.text, c.max_distance, 0);
    expect_match(m, c.expected.start, c.expected.end, c.expected.distance, c.what);
  }
  expect_match(tolp_hm_global("ANGT", "ACGT", 0, 'N'), 0, 3, 0, "global wildcard");
  expect_match(tolp_hm_contains("GNA", "TTGCATT", 0, 'N'), 2, 4, 0, "contains wildcard");
}

TEST(HammingMatchers, NegativeLimitMatchesNothingNotEvenTheEmptyPattern) {
  for (tolp::Matcher matcher : {tolp_hm_starts, tolp_hm_contains, tolp_hm_global})
    for (const char* s : {"", "ACGT"})
      expect_match(matcher(s, s, -1, 0), 0, 0, kNone, s);
}

TEST(MatchLimit, NoMatchIsNeverWithinAnyLimit) {
  // The sentinel is refused even when it is itself the limit, so a failed match cannot pass as a
  // hit in a search without a real limit.
  EXPECT_FALSE(tolp_internal::within_limit(kNone, kNone));
  EXPECT_TRUE(tolp_internal::within_limit(kNone - 1, kNone));
  EXPECT_TRUE(tolp_internal::within_limit(0, 0));
  EXPECT_FALSE(tolp_internal::within_limit(1, 0));
  EXPECT_FALSE(tolp_internal::within_limit(0, -1));
}

TEST(MatchResultLayout, IsTwoUnsigned64BitPositionsThenASigned32BitDistance) {
  EXPECT_EQ(offsetof(MatchResult, start), 0u);
  EXPECT_EQ(offsetof(MatchResult, end), 8u);
  EXPECT_EQ(offsetof(MatchResult, distance), 16u);
  EXPECT_TRUE((std::is_same<decltype(MatchResult::distance), int32_t>::value));
}

}  // namespace
