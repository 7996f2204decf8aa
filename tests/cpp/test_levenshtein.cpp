/*
 * Checks how edit-distance matches are found and reported: first the public matchers against the
 * real edlib, then levenshtein_match with a scripted aligner, and last the choice of matcher from
 * its boundary and metric names. The scripted aligner shows what the library cannot: the exact
 * configuration it is handed, how often results are released, and what happens with results that
 * are hard to provoke. Its state is static and shared by the tests, so each scripted call must
 * follow a reset.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "match/align.h"
#include "match/levenshtein.h"
#include "match/matchers.h"

namespace {

// Serves two roles below: passed as a limit it means no limit, and as a result distance it means
// no match.
constexpr int kNone = tolp::kNoMatchDistance;

// Compares all three fields, so a failed match must also come back with start and end at 0, not
// just with the no-match distance.
void expect_match(const MatchResult& m, uint64_t start, uint64_t end, int distance,
                  const std::string& what) {
  EXPECT_EQ(m.start, start) << what;
  EXPECT_EQ(m.end, end) << what;
  EXPECT_EQ(m.distance, distance) << what;
}

// Renders the pairs in the order they were built, so that comparing the text checks order and
// duplicates as well as content.
std::string pairs_text(const std::vector<EdlibEqualityPair>& pairs) {
  std::string s;
  for (const auto& p : pairs) s += std::string{'(', p.first, p.second, ')'};
  return s;
}

TEST(EqualityPairs, PairTheWildcardWithEveryOtherByteInUnsignedOrder) {
  using tolp_internal::build_equality_pairs;
  // Bytes come from both strings: G occurs only in the second. Repeated bytes give one pair, and N
  // is not paired with itself.
  EXPECT_EQ(pairs_text(build_equality_pairs("ACNT", "GGACGTGG", 'N')), "(NA)(NC)(NG)(NT)");
  // A wildcard of 0 means none, so no pairs are built even though the pattern holds an N.
  EXPECT_TRUE(build_equality_pairs("ACNT", "GGACGTGG", 0).empty());
  EXPECT_TRUE(build_equality_pairs("NN", "", 'N').empty());
  // The literal is split because a hex escape would otherwise swallow the following a. Compared as
  // signed chars, 0xC3 would be negative and sort before a (0x61); unsigned order puts it last.
  EXPECT_EQ(pairs_text(build_equality_pairs("\xC3" "a", "", '*')), "(*a)(*\xC3)");
}

// The matchers through libedlib itself (the test host's aligner).
TEST(LevenshteinMatchers, WorkedExamplesAgainstLibedlib) {
  struct Case {
    const char* what;
    tolp::Matcher matcher;
    std::string pattern, text;
    int max_distance;
    char wildcard;
    // Positions are 0-based and the end is inclusive: ACG within TTACGTT is {2, 4}. With an
    // insertion allowed, ACGT matches ACCGT at 2 to 6 in GGACCGTGG, at distance 1.
    MatchResult expected;
  } cases[] = {
      {"global deletion", tolp_lv_global, "ACGT", "AGT", 1, 0, {0, 2, 1}},
      {"global over the limit", tolp_lv_global, "ACGT", "AGT", 0, 0, {0, 0, kNone}},
      {"starts exact prefix", tolp_lv_starts, "ACG", "ACGTT", 0, 0, {0, 2, 0}},
      {"starts not at the start", tolp_lv_starts, "ACG", "TTACGTT", 0, 0, {0, 0, kNone}},
      {"starts without limit", tolp_lv_starts, "ACG", "TTACGTT", kNone, 0, {0, 4, 2}},
      {"contains inside", tolp_lv_contains, "ACG", "TTACGTT", 0, 0, {2, 4, 0}},
      {"global without limit", tolp_lv_global, "ACG", "TTACGTT", kNone, 0, {0, 6, 4}},
      {"contains with insertion", tolp_lv_contains, "ACGT", "GGACCGTGG", 1, 0, {2, 6, 1}},
      {"wildcard", tolp_lv_global, "ANGT", "ACGT", 0, 'N', {0, 3, 0}},
      {"no wildcard", tolp_lv_global, "ANGT", "ACGT", 0, 0, {0, 0, kNone}},
      // The aligner gives an empty query no end in prefix mode: no match.
      {"empty pattern, prefix", tolp_lv_starts, "", "ACGT", kNone, 0, {0, 0, kNone}},
      // Globally it ends at the target's end but has no start location.
      {"empty pattern, global", tolp_lv_global, "", "ACGT", kNone, 0, {0, 3, 4}},
  };
  for (const auto& c : cases)
    expect_match(c.matcher(c.pattern, c.text, c.max_distance, c.wildcard), c.expected.start,
                 c.expected.end, c.expected.distance, c.what);
}

// Identical strings have distance 0, so only the limit itself can rule out a match here.
TEST(LevenshteinMatchers, NegativeLimitMatchesNothing) {
  for (tolp::Matcher matcher : {tolp_lv_starts, tolp_lv_contains, tolp_lv_global})
    expect_match(matcher("ACGT", "ACGT", -1, 0), 0, 0, kNone, "identical");
}

// A scripted aligner that records what the matcher asked for.
struct FakeAligner {
  // Static because the aligner is a set of plain functions with no object to carry state.
  static int k, mode, task, pair_count, frees;
  static bool pairs_null;
  static EdlibAlignResult next;
  static int end_location, start_location;

  static EdlibAlignConfig new_config(int k_, EdlibAlignMode mode_, EdlibAlignTask task_,
                                     const EdlibEqualityPair* pairs, int n) {
    k = k_;
    mode = mode_;
    task = task_;
    pairs_null = pairs == nullptr;
    pair_count = n;
    return EdlibAlignConfig{k_, mode_, task_, pairs, n};
  }
  static EdlibAlignResult align(const char*, int, const char*, int, const EdlibAlignConfig) {
    return next;
  }
  // Only counts the call. The locations in the scripted result point at static ints, so there is
  // nothing to deallocate.
  static void free_result(EdlibAlignResult) { ++frees; }

  // The value -100 marks the configuration as never requested. The result holds a pointer to
  // end_location, so a test can still change that location after the reset.
  static void reset(int status, int distance, int locations, bool with_start) {
    k = mode = task = pair_count = -100;
    frees = 0;
    end_location = 7;
    start_location = 3;
    next = EdlibAlignResult{status, distance, &end_location,
                            with_start ? &start_location : nullptr, locations, nullptr, 0, 4};
  }
};
int FakeAligner::k, FakeAligner::mode, FakeAligner::task, FakeAligner::pair_count,
    FakeAligner::frees;
bool FakeAligner::pairs_null;
EdlibAlignResult FakeAligner::next;
int FakeAligner::end_location, FakeAligner::start_location;

const tolp_internal::Aligner fake{FakeAligner::new_config, FakeAligner::align,
                                  FakeAligner::free_result};

TEST(LevenshteinMatch, PassesLimitModeTaskAndPairsToTheAligner) {
  using tolp_internal::levenshtein_match;
  FakeAligner::reset(0, 2, 1, true);
  expect_match(levenshtein_match(fake, EDLIB_MODE_HW, "ACNT", "GGACGTGG", kNone, 'N'), 3, 7, 2,
               "scripted");
  // The no-limit value must be translated to -1, which is how edlib spells an unbounded search.
  EXPECT_EQ(FakeAligner::k, -1);
  EXPECT_EQ(FakeAligner::mode, 2);
  // Task 1 is EDLIB_TASK_LOC, which asks for start locations too; the distance task would yield
  // end locations only.
  EXPECT_EQ(FakeAligner::task, 1);
  EXPECT_FALSE(FakeAligner::pairs_null);
  EXPECT_EQ(FakeAligner::pair_count, 4);
  EXPECT_EQ(FakeAligner::frees, 1);

  FakeAligner::reset(0, 2, 1, true);
  levenshtein_match(fake, EDLIB_MODE_SHW, "ACGT", "ACGT", 5, 0);
  EXPECT_EQ(FakeAligner::k, 5);
  EXPECT_EQ(FakeAligner::mode, 1);
  EXPECT_TRUE(FakeAligner::pairs_null);
  EXPECT_EQ(FakeAligner::pair_count, 0);

  // A negative limit never reaches the aligner, which would read it as none.
  FakeAligner::reset(0, 0, 1, true);
  // The script offers a perfect match at distance 0, so the no-match result can only come from the
  // limit check.
  expect_match(levenshtein_match(fake, EDLIB_MODE_NW, "A", "A", -3, 0), 0, 0, kNone, "negative");
  EXPECT_EQ(FakeAligner::k, -100);
}

TEST(LevenshteinMatch, ReadsOnlyWhatTheAlignerProvided) {
  using tolp_internal::levenshtein_match;
  FakeAligner::reset(0, -1, 1, true);
  // Edlib reports distance -1 when nothing lies within the limit, even though this script still
  // supplies locations.
  expect_match(levenshtein_match(fake, EDLIB_MODE_NW, "A", "C", 0, 0), 0, 0, kNone, "distance -1");
  FakeAligner::reset(0, 1, 0, true);
  expect_match(levenshtein_match(fake, EDLIB_MODE_NW, "A", "C", 1, 0), 0, 0, kNone, "no locations");
  FakeAligner::reset(0, 1, 1, true);
  // Must follow the reset, which puts the location back to 7.
  FakeAligner::end_location = -1;
  expect_match(levenshtein_match(fake, EDLIB_MODE_NW, "A", "C", 1, 0), 0, 0, kNone, "end -1");
  FakeAligner::reset(0, 1, 1, false);
  // A missing start array still counts as a match: start falls back to 0 while end and distance
  // are kept.
  expect_match(levenshtein_match(fake, EDLIB_MODE_NW, "A", "C", 1, 0), 0, 7, 1, "no start");
  EXPECT_EQ(FakeAligner::frees, 1);
}

// Status 1 is edlib's error status. The count is read after the catch, so it shows that the result
// is released even when the call throws.
TEST(LevenshteinMatch, AlignerFailureThrowsAfterReleasingTheResult) {
  FakeAligner::reset(1, 0, 1, true);
  try {
    tolp_internal::levenshtein_match(fake, EDLIB_MODE_NW, "A", "A", 0, 0);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "edlib_align returned an error");
  }
  EXPECT_EQ(FakeAligner::frees, 1);
}

TEST(AlignMatcher, MapsBoundaryAndMetricNamesToMatchers) {
  using tolp_internal::align_matcher;
  struct Case {
    const char* boundary;
    const char* metric;
    tolp::Matcher expected;
  } cases[] = {
      {"starts", "lv", tolp_lv_starts},       {"contains", "levenshtein", tolp_lv_contains},
      {"global", "lv", tolp_lv_global},       {"starts", "hamming", tolp_hm_starts},
      {"contains", "hm", tolp_hm_contains},   {"global", "hamming", tolp_hm_global},
  };
  for (const auto& c : cases)
    EXPECT_EQ(align_matcher(3, 3, c.boundary, c.metric), c.expected)
        << c.boundary << " " << c.metric;
  EXPECT_EQ(tolp_internal::wildcard_byte(""), 0);
  // Only the first byte of a longer wildcard text is used.
  EXPECT_EQ(tolp_internal::wildcard_byte("NX"), 'N');
}

// The first row breaks all three rules and must report the lengths; the second has equal lengths,
// so the boundary is reported ahead of the metric. Names are case-sensitive: Global and Hamming
// are rejected.
TEST(AlignMatcher, ChecksLengthsThenBoundaryThenMetric) {
  struct Case {
    size_t query, target;
    const char* boundary;
    const char* metric;
    const char* message;
  } cases[] = {
      {2, 3, "prefix", "Hamming", "`query` and `target` must have the same length"},
      {0, 0, "prefix", "Hamming", "`boundary` must be either 'contains', 'starts' or 'global'"},
      {1, 1, "Global", "hm", "`boundary` must be either 'contains', 'starts' or 'global'"},
      {1, 1, "global", "Hamming", "`distance_metric` must be either 'lv' or 'hm'"},
      {1, 1, "global", "", "`distance_metric` must be either 'lv' or 'hm'"},
  };
  for (const auto& c : cases) {
    try {
      tolp_internal::align_matcher(c.query, c.target, c.boundary, c.metric);
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
