// The trimming steps of preprocessing, each on its own: the 3' adapter
// search, quality trimming at both ends and poly-G tails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "ops/preprocess_adapter.h"
#include "ops/preprocess_poly_g.h"
#include "ops/preprocess_quality.h"

namespace {

using tolp_internal::AdapterSearch;

// 13 bases, which sets the numbers below: at a rate of 0.1 a whole match allows floor(1.3) = 1
// mismatch, while a partial one shorter than 10 bases allows none.
const std::string kAdapter = "AGATCGGAAGAGC";
const std::string kInsert = "CCCCCCCCCCTTTTTTTTTT";  // shares no 3-mer start with the adapter

// Builds a fresh search for substitutions only (the last argument turns indels off) and returns
// where the adapter starts. A read without a match gives its own length, so the "not found" rows
// expect the read's size, not a special value.
size_t adapter_at(const std::string& read, const std::string& adapter = kAdapter,
                  double error_rate = 0.1, int min_overlap = 3) {
  return AdapterSearch(adapter, error_rate, min_overlap, false).find(read.data(), read.size()).start;
}

TEST(AdapterSubstitutions, FindsTheLeftmostWholeOrPartialAdapter) {
  struct Case {
    const char* what;
    std::string read;
    std::string adapter;
    int min_overlap;
    // The 20-base insert comes first, so 20 means found right after it. A larger value is the
    // read's length, meaning no match: one substitution over 9 bases allows floor(0.9) = 0
    // mismatches and gives 20 + 9 = 29, while over 10 bases floor(1.0) = 1 lets it match at 20.
    size_t expected;
  } cases[] = {
      {"whole adapter with bases after it", kInsert + kAdapter + "ACGTAC", kAdapter, 3, 20},
      {"whole adapter at the end", kInsert + kAdapter, kAdapter, 3, 20},
      {"one substitution over 10 bases", kInsert + "AGATCCGAAG", kAdapter, 3, 20},
      {"one substitution over 9 bases", kInsert + "AGATCCGAA", kAdapter, 3, 29},
      {"one substitution over the whole adapter", kInsert + "AGATCGGTAGAGC", kAdapter, 3, 20},
      {"two substitutions over the whole adapter", kInsert + "AGTTCGGTAGAGC", kAdapter, 3, 33},
      {"N in the read is a mismatch", kInsert + "AGATCGGNAG", kAdapter, 3, 20},
      {"N in the read at 9 bases", kInsert + "AGATCGGNA", kAdapter, 3, 29},
      {"N in the adapter matches any base", kInsert + "AGATCGTTTTTTT", "AGATCGNNN", 3, 20},
      {"N in the adapter does not match N", kInsert + "AGATCGNNN", "AGATCGNNN", 3, 29},
      {"bases compare in any case", "cccccccccc" + std::string("agatcggaag"), "AGATCGGAAG", 3,
       10},
      {"adapter given in lower case", kInsert + kAdapter, "agatcggaagagc", 3, 20},
      {"adapter twice: the leftmost wins", kInsert + kAdapter + "TT" + kAdapter, kAdapter, 3,
       20},
      {"a 2-base partial is below min_overlap", kInsert + "AG", kAdapter, 3, 22},
      {"an adapter shorter than min_overlap is never searched", kInsert + "AGATC", "AGATC", 6,
       25},
      {"min_overlap 1 takes a single base", kInsert + "A", kAdapter, 1, 20},
      {"no adapter", kInsert + kInsert, kAdapter, 3, 40},
      {"a read shorter than min_overlap", "AG", kAdapter, 3, 2},
      {"an empty read", "", kAdapter, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(adapter_at(c.read, c.adapter, 0.1, c.min_overlap), c.expected) << c.what;
}

TEST(AdapterSubstitutions, FindsEveryPartialAdapterAtTheReadsEnd) {
  // Starts at 3, the default min_overlap of adapter_at; a shorter prefix would not be reported.
  // The last round is the whole 13-base adapter.
  for (size_t length = 3; length <= kAdapter.size(); ++length) {
    const std::string read = kInsert + kAdapter.substr(0, length);
    EXPECT_EQ(adapter_at(read), kInsert.size()) << length << " adapter bases";
  }
}

// A linear congruential generator, so the reads are the same on each run and platform. The state
// is passed by reference: successive calls carry on the sequence instead of repeating it.
std::string random_bases(size_t n, uint32_t& state) {
  std::string bases(n, 'A');
  for (char& b : bases) {
    state = state * 1664525u + 1013904223u;
    // Takes the top two bits, an index from 0 to 3. The low bits of such a generator repeat
    // quickly; the lowest simply alternates.
    b = "ACGT"[state >> 30];
  }
  return bases;
}

TEST(AdapterSubstitutions, AllowsFloorOfTheRateTimesTheComparedLength) {
  // Two substitutions in a 20-base adapter: rate 0.1 allows floor(2.0),
  // 0.09 only floor(1.8).
  const std::string adapter = "AGATCGGAAGAGCACACGTC";
  // Differs from the adapter at its third and its last base. The read is 40 bases long, so 40
  // below means that two mismatches were too many.
  const std::string two = "AGTTCGGAAGAGCACACGTA";
  EXPECT_EQ(adapter_at(kInsert + two, adapter, 0.1), 20u);
  EXPECT_EQ(adapter_at(kInsert + two, adapter, 0.09), 40u);
  EXPECT_EQ(adapter_at(kInsert + two, adapter, 0.0), 40u);
  EXPECT_EQ(adapter_at(kInsert + adapter, adapter, 0.0), 20u);
  // 0.58 * 50 is 28.999... in binary; it still allows 29 mismatches.
  uint32_t state = 5;
  const std::string long_adapter = random_bases(50, state);
  std::string changed = long_adapter;
  // Each of the first 29 bases becomes a different one (A to C, others to A), which makes exactly
  // 29 mismatches. Plain truncation of 28.999... would allow 28 and miss the adapter at 20.
  for (size_t i = 0; i < 29; ++i) changed[i] = changed[i] == 'A' ? 'C' : 'A';
  EXPECT_EQ(adapter_at(kInsert + changed, long_adapter, 0.58), 20u);
}

// The rule itself, one start at a time, to hold the search against.
size_t reference_find(const std::string& read, const std::string& adapter, double rate,
                      size_t min_overlap) {
  // Not symmetric: N in the read matches nothing, not even N in the adapter, while N in the
  // adapter matches A, C, G or T. Both sides are upper-cased first; the casts to unsigned char are
  // needed because toupper is undefined for negative values.
  const auto same = [](char r, char a) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(r)));
    const char v = static_cast<char>(std::toupper(static_cast<unsigned char>(a)));
    if (u == 'N') return false;
    return v == 'N' ? (u == 'A' || u == 'C' || u == 'G' || u == 'T') : u == v;
  };
  for (size_t p = 0; p < read.size(); ++p) {
    const size_t length = std::min(adapter.size(), read.size() - p);
    // The compared length never grows as p moves right, so once it is below min_overlap no later
    // start can qualify. An adapter that is itself too short stops at p = 0.
    if (length < min_overlap) break;
    size_t mismatches = 0;
    for (size_t i = 0; i < length; ++i) mismatches += !same(read[p + i], adapter[i]);
    // The small addend lifts products that fall just under a whole number, as 0.58 * 50 does,
    // before the cast truncates them. Returning at the first p that fits is what makes the
    // leftmost match win.
    if (mismatches <= static_cast<size_t>(rate * static_cast<double>(length) + 1e-9)) return p;
  }
  return read.size();
}

TEST(AdapterSubstitutions, AgreesWithTheRuleAtEveryPlaceInLongReads) {
  // Adapters short and long (beyond what the vector path takes), with N,
  // placed at every start of reads around 150 bases, with substitutions,
  // N and lower case in the read.
  uint32_t state = 77;
  const std::vector<std::string> adapters = {kAdapter, "AGATCGGNAGAGCACACGTC",
                                             random_bases(140, state)};
  for (const std::string& adapter : adapters) {
    // 160 is the read's full length: the prefix is then empty and the read holds no planted
    // adapter.
    for (size_t at = 0; at <= 160; ++at) {
      std::string read = random_bases(150, state) + random_bases(10, state);
      // Replaces everything from `at` on, not just the adapter's width, so the read ends with the
      // planted adapter or its prefix. Its length therefore varies: the 13-base adapter at 100
      // leaves 113 bases, at 155 only its first 5 fit.
      read.replace(at, std::string::npos, adapter.substr(0, read.size() - at));
      for (int k = 0; k < 3; ++k) {
        state = state * 1664525u + 1013904223u;
        const size_t i = (state >> 8) % read.size();
        // The new character may equal the old one and two rounds may hit the same place, so a read
        // gets at most three changes.
        read[i] = "ACGTNacgtn"[(state >> 4) % 10];
      }
      std::string lower = read;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (const double rate : {0.0, 0.1, 0.2}) {
        // The expected place is worked out once, from the mixed-case read, and must hold for the
        // lower-case copy too, since case plays no part in the rule.
        const size_t expected = reference_find(read, adapter, rate, 3);
        EXPECT_EQ(adapter_at(read, adapter, rate, 3), expected)
            << adapter << " at " << at << " rate " << rate << " in " << read;
        EXPECT_EQ(adapter_at(lower, adapter, rate, 3), expected)
            << adapter << " at " << at << " rate " << rate << " in " << lower;
      }
    }
  }
}

TEST(QualityTrimming, CutsLowRunsAtTheEndsWithTheRunningSum) {
  // 'I' = 40, '5' = 20, '+' = 10, '#' = 2.
  struct Case {
    const char* what;
    std::string quality;
    // Worked from the 3' end by adding cutoff minus quality and cutting where the sum is highest:
    // IIII##I### at 20 gives 18, 36, 54, then 34 at the good base, then 52 and 70, so the cut
    // falls at 4. In III5# the 5 adds 0 and does not raise the sum of 18, so it stays.
    int cutoff_5, cutoff_3;
    size_t start, stop;
  } cases[] = {
      {"all high", "IIIIIIII", 20, 20, 0, 8},
      {"all low: 3' cuts everything", "########", 0, 20, 0, 0},
      {"all low: 5' cuts everything", "########", 20, 0, 8, 8},
      {"a dip in the middle stays", "IIII##IIII", 20, 20, 0, 10},
      {"low at the 3' end", "IIIIII###", 20, 20, 0, 6},
      {"low at both ends", "##IIII##", 20, 20, 2, 6},
      {"a good base inside a low tail goes with it", "IIII##I###", 0, 20, 0, 4},
      {"bases exactly at the cutoff stay", "IIII55", 20, 20, 0, 6},
      {"a cutoff-level base before a low one stays", "III5#", 0, 20, 0, 4},
      {"cutoff 0 is off", "##II##", 0, 0, 0, 6},
      {"each end has its own cutoff", "++II++", 5, 20, 0, 4},
      {"empty", "", 20, 20, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string& q = c.quality;
    // Both functions get the whole string and know nothing of each other's cut; resolving cuts
    // that cross is left to plan_trim.
    EXPECT_EQ(tolp_internal::quality_start(q.data(), q.size(), c.cutoff_5), c.start) << c.what;
    EXPECT_EQ(tolp_internal::quality_stop(q.data(), q.size(), c.cutoff_3), c.stop) << c.what;
  }
}

TEST(PolyGTail, CutsTailsOfAtLeastTenWithOneOtherBaseInEight) {
  struct Case {
    const char* what;
    std::string sequence;
    // The number of bases to remove from the end, 0 for none. The allowance is the tail's length
    // divided by 8, rounded down: 18 bases may hold 2 others and 11 may hold 1. AGGGGGGGGG would
    // fit that allowance, but without its leading A only 9 bases are left, below the minimum of
    // 10.
    size_t tail;
  } cases[] = {
      {"9 G are kept", "ACGTACGTAC" + std::string(9, 'G'), 0},
      {"10 G are cut", "ACGTACGTAC" + std::string(10, 'G'), 10},
      {"one other base in every 8", "TTTT" + std::string("GGGGGGGTGGGGGGGTGG"), 18},
      {"an other base at the very end goes with the tail", "TTTT" + std::string("GGGGGGGGGGA"),
       11},
      {"G-rich but more others than the rule allows", "TTTT" + std::string("GGGTGGGTGGGTGG"), 0},
      {"the tail must start with G", "TTTTTTTT" + std::string("AGGGGGGGGG"), 0},
      {"lower-case g counts", "tttt" + std::string(12, 'g'), 12},
      {"an all-G read", std::string(20, 'G'), 20},
      {"no G", "ACTACTACTACTACTA", 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tolp_internal::poly_g_tail(c.sequence.data(), c.sequence.size()), c.tail) << c.what;
}

}  // namespace
