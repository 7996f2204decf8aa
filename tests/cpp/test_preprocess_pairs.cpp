// Pairs through preprocessing with the inserts a short-insert library has:
// each mate must come out exactly as long as the insert (or whole, when
// the insert is as long as the reads), whatever the adapter carries and
// however the insert ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sequence.h"
#include "ops/preprocess_records.h"
#include "support/random_bases.h"

namespace {

using tolp::Read;
using tolp_internal::AdapterSearch;
using tolp_internal::TrimSettings;

const std::string kAdapter1 = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";
const std::string kAdapter2 = "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT";
// What the reads run into after the adapters: index and flow-cell sequence.
const std::string kAfter1 = "ATCACGATCTCGTATGCCGTCTTCTGCTTG";
const std::string kAfter2 = "ACGTCCTAGTGTAGATCTCGGTGGTCGCCGTATCATT";
constexpr size_t kLength = 150;

using tolp_test::random_bases;

enum class Damage { none, substitution, deletion, insertion };

std::string damaged(std::string adapter, Damage damage, size_t at) {
  switch (damage) {
    case Damage::substitution: adapter[at] = adapter[at] == 'A' ? 'C' : 'A'; break;
    case Damage::deletion: adapter.erase(at, 1); break;
    case Damage::insertion: adapter.insert(at, 1, 'T'); break;
    case Damage::none: break;
  }
  return adapter;
}

struct Pair {
  Read r1, r2;
};

Pair pair_of(const std::string& insert, Damage damage1, Damage damage2, uint32_t& state) {
  const std::string s1 = insert + damaged(kAdapter1, damage1, 6) + kAfter1 + random_bases(kLength, state);
  const std::string s2 = tolp::reverse_complement(insert) + damaged(kAdapter2, damage2, 11) +
                         kAfter2 + random_bases(kLength, state);
  return {Read("p/1", s1.substr(0, kLength), std::string(kLength, 'I')),
          Read("p/2", s2.substr(0, kLength), std::string(kLength, 'I'))};
}

struct Trimmer {
  AdapterSearch search1, search2;
  tolp_internal::RecordSettings settings;
  tolp_internal::PreprocessCounts counts;

  Trimmer(std::vector<std::string> adapters, bool read_through, bool indels)
      : search1(adapters.empty() ? "A" : adapters[0], 0.1, 3, indels),
        search2(adapters.empty() ? "A" : adapters.back(), 0.1, 3, indels) {
    TrimSettings mate1, mate2;
    if (!adapters.empty()) {
      mate1.adapter = &search1;
      mate2.adapter = &search2;
    }
    settings.mates = {mate1, mate2};
    settings.read_through = read_through;
    settings.output = {"o1.fastq", "o2.fastq"};
  }

  void trim(Pair& pair) {
    Read* record[] = {&pair.r1, &pair.r2};
    tolp_internal::preprocess_record(record, 2, settings, counts);
  }
};

// Inserts ending in nothing special, or in the adapter's own first bases.
std::string insert_of(size_t length, const std::string& end, uint32_t& state) {
  if (length <= end.size()) return random_bases(length, state);
  std::string insert = random_bases(length - end.size(), state);
  insert.back() = 'C';  // so the end does not grow into a longer adapter prefix
  return insert + end;
}

TEST(PreprocessPairs, CutsEveryMateExactlyToTheInsert) {
  const size_t lengths[] = {5, 10, 20, 29, 30, 31, 60, 149, 150, 200};
  const std::string ends[] = {"", "A", "AG", "AGA", "AGAT"};
  const Damage damages[] = {Damage::none, Damage::substitution, Damage::deletion,
                            Damage::insertion};
  const char* damage_names[] = {"none", "substitution", "deletion", "insertion"};
  uint32_t state = 99;
  for (const bool indels : {true, false})
    for (const size_t length : lengths)
      for (const std::string& end : ends)
        for (size_t d = 0; d < 4; ++d) {
          // Substitutions only cannot follow an indel in the adapter; the
          // mates' overlap still does from 30 bases on.
          if (!indels && d >= 2 && length < 30) continue;
          Trimmer trimmer({kAdapter1, kAdapter2}, true, indels);
          Pair pair = pair_of(insert_of(length, end, state), damages[d], Damage::none, state);
          // The other mate's adapter carries the same kind of damage in a
          // second round.
          Pair both = pair_of(insert_of(length, end, state), damages[d], damages[d], state);
          trimmer.trim(pair);
          trimmer.trim(both);
          const size_t expected = std::min(length, kLength);
          const std::string what = std::string("insert ") + std::to_string(length) + " ending '" +
                                   end + "', adapter damage " + damage_names[d] +
                                   (indels ? "" : ", substitutions only");
          EXPECT_EQ(pair.r1.sequence.size(), expected) << what;
          EXPECT_EQ(pair.r2.sequence.size(), expected) << what;
          EXPECT_EQ(both.r1.sequence.size(), expected) << what << ", in both mates";
          EXPECT_EQ(both.r2.sequence.size(), expected) << what << ", in both mates";
        }
}

TEST(PreprocessPairs, WithoutAdaptersOnlyTheOverlapCutsAndOffCutsNothing) {
  uint32_t state = 7;
  struct Case {
    const char* what;
    size_t insert;
    bool read_through;
    size_t expected;
  } cases[] = {
      {"overlap alone finds an insert of 30", 30, true, 30},
      {"overlap alone finds an insert of 100", 100, true, 100},
      {"an insert below 30 needs an adapter", 20, true, kLength},
      {"off: read-through too", 100, false, kLength},
  };
  for (const auto& c : cases) {
    Trimmer trimmer({}, c.read_through, true);
    Pair pair = pair_of(random_bases(c.insert, state), Damage::none, Damage::none, state);
    trimmer.trim(pair);
    EXPECT_EQ(pair.r1.sequence.size(), c.expected) << c.what;
    EXPECT_EQ(pair.r2.sequence.size(), c.expected) << c.what;
  }
}

TEST(PreprocessPairs, CountsWhatFixedEachCut) {
  using tolp_internal::kCutMates;
  using tolp_internal::kCutOverlap;
  uint32_t state = 3;
  Trimmer trimmer({kAdapter1, kAdapter2}, true, true);
  Pair long_insert = pair_of(random_bases(80, state), Damage::none, Damage::none, state);
  Pair short_insert = pair_of(random_bases(20, state), Damage::deletion, Damage::none, state);
  // R2 unreadable: R1's whole adapter cuts both.
  Pair poor_mate = pair_of(random_bases(70, state), Damage::none, Damage::none, state);
  poor_mate.r2.sequence = random_bases(kLength, state);
  // A long insert whose R1 ends in the adapter's first 3 bases by chance:
  // the mates do not agree, so nothing is cut.
  Pair chance_end = pair_of(random_bases(300, state), Damage::none, Damage::none, state);
  chance_end.r1.sequence.replace(kLength - 3, 3, "AGA");
  for (Pair* pair : {&long_insert, &short_insert, &poor_mate, &chance_end}) trimmer.trim(*pair);
  EXPECT_EQ(poor_mate.r1.sequence.size(), 70u);
  EXPECT_EQ(poor_mate.r2.sequence.size(), 70u);
  EXPECT_EQ(chance_end.r1.sequence.size(), kLength);
  const auto& r1 = trimmer.counts.mates[0];
  const auto& r2 = trimmer.counts.mates[1];
  // The 80 by the overlap, the 20 where the mates agree, the 70 at R1's
  // own adapter and at that place in R2.
  EXPECT_EQ(r1.cuts[kCutOverlap], 1u);
  EXPECT_EQ(r2.cuts[kCutOverlap], 1u);
  EXPECT_EQ(r1.cuts[kCutMates], 1u);
  EXPECT_EQ(r2.cuts[kCutMates], 2u);
  EXPECT_EQ(r1.cuts[tolp_internal::kCutAdapter], 1u);
  EXPECT_EQ(r1.indel_cuts, 1u);
  EXPECT_EQ(r2.indel_cuts, 0u);
  EXPECT_EQ(r1.cuts[tolp_internal::kCutShortEnd], 0u);
}

TEST(PreprocessPairs, SingleReadsKeepTheirShortEndMatches) {
  uint32_t state = 5;
  AdapterSearch search(kAdapter1, 0.1, 3, true);
  tolp_internal::RecordSettings settings;
  TrimSettings mate;
  mate.adapter = &search;
  settings.mates = {mate};
  settings.output = {"o.fastq"};
  tolp_internal::PreprocessCounts counts;
  Read read("r", random_bases(146, state) + "CAGA", std::string(150, 'I'));
  Read* record[] = {&read};
  tolp_internal::preprocess_record(record, 1, settings, counts);
  EXPECT_EQ(read.sequence.size(), 147u);
  EXPECT_EQ(counts.mates[0].cuts[tolp_internal::kCutShortEnd], 1u);
}

}  // namespace
