// The 3' adapter search with insertions and deletions: reads built from an
// insert and an adapter carrying known errors, where the right cut is
// known, and a plain dynamic-programming statement of the rule to hold the
// bit-parallel search against on many random reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "ops/preprocess_adapter.h"
#include "support/random_bases.h"

namespace {

using tolp_internal::AdapterMatch;
using tolp_internal::AdapterSearch;

const std::string kAdapter = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";

using tolp_test::random_bases;

AdapterMatch aligned(const std::string& read, const std::string& adapter = kAdapter,
                     double rate = 0.1, int min_overlap = 3) {
  return AdapterSearch(adapter, rate, min_overlap, true).find(read.data(), read.size());
}

std::string deleted(std::string s, size_t at) { return s.erase(at, 1); }
std::string inserted(std::string s, size_t at, char base) { return s.insert(at, 1, base); }
std::string substituted(std::string s, size_t at) {
  s[at] = s[at] == 'A' ? 'C' : 'A';
  return s;
}

TEST(AdapterAlignment, CutsExactlyAtTheInsertsEndWithEachKindOfError) {
  // Inserts that end in the adapter's own first bases are where a search
  // that starts too early cuts real bases.
  const std::vector<std::string> ends = {"C", "A", "AG", "AGA", "AGAT"};
  struct Change {
    const char* what;
    std::string adapter;
    bool indel;
  } changes[] = {
      {"exact", kAdapter, false},
      {"substitution at 4", substituted(kAdapter, 4), false},
      {"substitution of the first base", substituted(kAdapter, 0), false},
      {"deletion at 5", deleted(kAdapter, 5), true},
      {"deletion at 15", deleted(kAdapter, 15), true},
      {"insertion at 3", inserted(kAdapter, 3, 'T'), true},
      {"insertion at 19", inserted(kAdapter, 19, 'G'), true},
      {"deletion and substitution", substituted(deleted(kAdapter, 8), 20), true},
  };
  uint32_t state = 11;
  for (const std::string& end : ends)
    for (const auto& change : changes)
      for (const size_t insert_length : {10u, 31u, 60u, 100u, 110u}) {
        std::string insert = random_bases(insert_length - end.size(), state);
        // The base before the end must not extend it into a longer prefix.
        if (!end.empty() && end != "C") insert.back() = 'C';
        insert += end;
        const std::string read =
            (insert + change.adapter + random_bases(150, state)).substr(0, 150);
        const AdapterMatch match = aligned(read);
        EXPECT_EQ(match.start, insert.size())
            << change.what << ", insert ending in " << end << " of " << insert_length;
        EXPECT_EQ(match.indel, change.indel) << change.what;
        EXPECT_FALSE(match.partial) << change.what;
      }
}

TEST(AdapterAlignment, FindsAdapterPrefixesRunningOffTheRead) {
  struct Case {
    const char* what;
    std::string tail;  // after a 40-base insert
    int min_overlap;
    size_t start;      // 40 = found there, 40 + tail = not found
    size_t bases;
  } cases[] = {
      {"3 bases", "AGA", 3, 40, 3},
      {"2 bases are below min_overlap", "AG", 3, 42, 0},
      {"1 base with min_overlap 1", "A", 1, 40, 1},
      {"9 bases need to be exact", "AGATCCGAA", 3, 49, 0},
      {"10 bases allow one substitution", "AGATCCGAAG", 3, 40, 10},
      {"20 bases with a deletion", deleted(kAdapter.substr(0, 21), 6), 3, 40, 21},
      {"25 bases with an insertion", inserted(kAdapter.substr(0, 24), 12, 'T'), 3, 40, 24},
      {"the whole adapter just fits", kAdapter, 3, 40, kAdapter.size()},
      {"all but one base of the adapter", kAdapter.substr(0, 33), 3, 40, 33},
  };
  uint32_t state = 5;
  std::string insert = random_bases(39, state) + "C";
  for (const auto& c : cases) {
    const std::string read = insert + c.tail;
    const AdapterMatch match = aligned(read, kAdapter, 0.1, c.min_overlap);
    EXPECT_EQ(match.start, c.start) << c.what;
    EXPECT_EQ(match.adapter_bases, c.bases) << c.what;
    if (c.bases > 0) EXPECT_EQ(match.partial, c.bases < kAdapter.size()) << c.what;
  }
}

TEST(AdapterAlignment, TakesWildcardsCaseAndReadNAsTheSubstitutionRuleDoes) {
  struct Case {
    const char* what;
    std::string read;
    std::string adapter;
    size_t start;
  } cases[] = {
      {"lower-case read", "ccccccccccagatcggaagagc", "AGATCGGAAGAGC", 10},
      {"lower-case adapter", "CCCCCCCCCCAGATCGGAAGAGC", "agatcggaagagc", 10},
      {"N in the adapter matches any base", "CCCCCCCCCCAGATCGTTTTTTT", "AGATCGNNN", 10},
      {"N in the read is one error: 10 bases allow one", "CCCCCCCCCCAGATCGGNAG", "AGATCGGAAGAGC", 10},
      {"N in the read is one error: 9 bases allow none", "CCCCCCCCCCAGATCGGNA", "AGATCGGAAGAGC", 19},
      {"no adapter", "CCCCCCCCCCTTTTTTTTTT", "AGATCGGAAGAGC", 20},
      {"an empty read", "", "AGATCGGAAGAGC", 0},
      {"a read shorter than min_overlap", "AG", "AGATCGGAAGAGC", 2},
      {"adapter twice: the first is cut", "CCCCAGATCGGAAGAGCTTAGATCGGAAGAGC", "AGATCGGAAGAGC", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(aligned(c.read, c.adapter).start, c.start) << c.what;
}

// The rule in plain dynamic programming: edit(a, b) is the Levenshtein
// distance; the whole adapter's first end within its limit (and the
// cheapest of the ends up to that limit after it), else the adapter prefix
// at the read's end with the best score; its start as ending_at takes it.
int edit(const std::string& a, const std::string& b) {
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const int up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// Cheapest alignment of `pattern` ending exactly at `end`, and its start:
// the one as long as the pattern when that is as cheap, else the rightmost.
std::pair<int, size_t> ending_at(const std::string& read, size_t end, const std::string& pattern) {
  int best = INT_MAX;
  size_t start = end;
  for (size_t s = end + 1; s-- > 0;) {
    const int cost = edit(pattern, read.substr(s, end - s));
    if (cost < best) {
      best = cost;
      start = s;
    }
  }
  if (end >= pattern.size() &&
      edit(pattern, read.substr(end - pattern.size(), pattern.size())) == best)
    start = end - pattern.size();
  return {best, start};
}

size_t reference_start(const std::string& read, const std::string& adapter, double rate,
                       size_t min_overlap) {
  const auto allowed = [rate](size_t n) { return static_cast<int>(rate * n + 1e-9); };
  const size_t n = read.size(), m = adapter.size();
  if (n < min_overlap || m < min_overlap) return n;
  int whole_cost = INT_MAX;
  size_t whole_end = 0;
  for (size_t e = 1; e <= n; ++e) {
    const int cost = ending_at(read, e, adapter).first;
    if (whole_end == 0 && cost <= allowed(m)) {
      whole_cost = cost;
      whole_end = e;
      for (size_t later = e + 1; later <= std::min(n, e + allowed(m)); ++later) {
        const int c = ending_at(read, later, adapter).first;
        if (c < whole_cost) {
          whole_cost = c;
          whole_end = later;
        }
      }
      break;
    }
  }
  if (whole_end > 0 && whole_end < n) return ending_at(read, whole_end, adapter).second;
  int best_score = whole_end > 0 ? static_cast<int>(m) - 2 * whole_cost : INT_MIN;
  size_t bases = whole_end > 0 ? m : 0;
  for (size_t i = min_overlap; i < m; ++i) {
    const int cost = ending_at(read, n, adapter.substr(0, i)).first;
    if (cost > allowed(i)) continue;
    if (static_cast<int>(i) - 2 * cost >= best_score) {
      best_score = static_cast<int>(i) - 2 * cost;
      bases = i;
    }
  }
  if (bases == 0) return n;
  return ending_at(read, n, adapter.substr(0, bases)).second;
}

TEST(AdapterAlignment, AgreesWithThePlainRuleOnRandomReads) {
  uint32_t state = 2024;
  const std::string adapter = kAdapter.substr(0, 20);
  for (int trial = 0; trial < 400; ++trial) {
    const size_t length = 20 + tolp_test::next_random(state) % 40;
    std::string read = random_bases(length, state);
    const size_t at = tolp_test::next_random(state) % (length + 1);
    read.replace(at, std::string::npos, adapter.substr(0, std::min(adapter.size(), length - at)));
    for (int k = tolp_test::next_random(state) % 4; k > 0; --k) {
      const size_t i = tolp_test::next_random(state) % read.size();
      switch (tolp_test::next_random(state) % 3) {
        case 0: read[i] = "ACGT"[tolp_test::next_random(state) % 4]; break;
        case 1: read.erase(i, 1); break;
        default: read.insert(i, 1, "ACGT"[tolp_test::next_random(state) % 4]);
      }
      if (read.empty()) read = "A";
    }
    for (const double rate : {0.0, 0.1, 0.2}) {
      EXPECT_EQ(aligned(read, adapter, rate, 3).start, reference_start(read, adapter, rate, 3))
          << read << " rate " << rate;
    }
  }
}

TEST(AdapterAlignment, AlignsTheFirst64BasesOfALongerAdapter) {
  uint32_t state = 3;
  const std::string adapter = random_bases(90, state);
  const std::string insert = random_bases(30, state);
  const AdapterMatch inside = aligned(insert + deleted(adapter, 40) + random_bases(40, state), adapter);
  EXPECT_EQ(inside.start, 30u);
  EXPECT_EQ(inside.adapter_bases, tolp_internal::kMaxAlignedAdapter);
  EXPECT_FALSE(inside.partial);
  // 70 of the 90 bases before the read ends: a part of the adapter.
  const AdapterMatch at_end = aligned(insert + adapter.substr(0, 70), adapter);
  EXPECT_EQ(at_end.start, 30u);
  EXPECT_TRUE(at_end.partial);
}

}  // namespace
