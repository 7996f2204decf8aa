// One read or pair through preprocessing: read-through of short inserts,
// the order of the steps on one read, the filters, the record decision
// and the adapter-tail tally.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/sequence.h"
#include "ops/preprocess_insert_end.h"
#include "ops/preprocess_records.h"
#include "ops/preprocess_trim.h"

namespace {

using tolp::Read;
using tolp_internal::FilterOutcome;
using tolp_internal::TrimPlan;
using tolp_internal::TrimSettings;

// Both adapters begin with the same 13 bases and differ from the 14th on, so the 20-base keys of
// the tail tally tell the mates' adapters apart.
const std::string kAdapter1 = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";
const std::string kAdapter2 = "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT";
constexpr size_t kReadLength = 150;

// Takes the seed by value: the same seed gives the same bases again, and a shorter request is a
// prefix of a longer one. Sequences that must be unrelated need different seeds.
std::string random_bases(size_t n, uint32_t seed) {
  std::string bases(n, 'A');
  for (char& b : bases) {
    seed = seed * 1664525u + 1013904223u;
    b = "ACGT"[seed >> 30];
  }
  return bases;
}

// 'I' is quality 40 in the usual offset of 33, above the cutoff of 20 used below, so such bases
// are not lost to quality trimming at that cutoff.
std::string high_quality(size_t n) { return std::string(n, 'I'); }

// The mates a fragment `insert` gives: each reads the insert (R2 from the
// other strand) and runs on into its adapter, then into filler bases.
std::pair<Read, Read> mates_of(const std::string& insert, size_t r2_length = kReadLength) {
  // The filler alone is a full read long, so the cut to kReadLength has enough bases even for a
  // very short insert. R1 and R2 use different seeds (7 and 9); equal fillers would give the mates
  // something in common past the insert.
  std::string s1 = (insert + kAdapter1 + random_bases(kReadLength, 7)).substr(0, kReadLength);
  std::string s2 = (tolp::reverse_complement(insert) + kAdapter2 + random_bases(kReadLength, 9))
                       .substr(0, r2_length);
  return {Read("p", s1, high_quality(kReadLength)), Read("p", s2, high_quality(r2_length))};
}

TEST(ReadThrough, FindsInsertsShorterThanTheReadsOnly) {
  struct Case {
    const char* what;
    size_t insert;
    size_t substitution_at;  // in R1, or npos
    size_t r2_length;
    // The insert's length where at least one mate runs past it, else kNone. An insert of 149
    // leaves one base to cut in each mate; at 150 both mates stop exactly at its end and there is
    // nothing to cut.
    size_t expected;
  } cases[] = {
      {"insert of 40", 40, std::string::npos, kReadLength, 40},
      {"insert of 80", 80, std::string::npos, kReadLength, 80},
      {"insert of 149", 149, std::string::npos, kReadLength, 149},
      {"one substitution in the overlap", 80, 33, kReadLength, 80},
      {"insert of exactly the read length", 150, std::string::npos, kReadLength, TrimPlan::kNone},
      {"long insert: the mates do not reach each other", 400, std::string::npos, kReadLength,
       TrimPlan::kNone},
      // R2 ends where the insert does, R1 reads on into its adapter.
      {"an insert shorter than R1 only", 120, std::string::npos, 120, 120},
  };
  for (const auto& c : cases) {
    // One seed serves all cases, so the inserts are prefixes of one another and the cases differ
    // in length rather than in content. At 400, R1 covers the first 150 bases and R2 the last 150,
    // with 100 unread between them.
    auto mates = mates_of(random_bases(c.insert, 1234), c.r2_length);
    if (c.substitution_at != std::string::npos) {
      // Place 33 lies inside the insert of 80, so the changed base falls within the stretch the
      // mates share. Swapping to C or A guarantees a real mismatch whatever base stood there.
      char& base = mates.first.sequence[c.substitution_at];
      base = base == 'A' ? 'C' : 'A';
    }
    EXPECT_EQ(tolp_internal::read_through_length(mates.first, mates.second), c.expected)
        << c.what;
  }
}

TEST(ReadThrough, CutsBothMatesToTheInsertWithoutAnAdapterGiven) {
  const std::string insert = random_bases(60, 99);
  auto mates = mates_of(insert);
  std::vector<Read> reads{mates.first, mates.second};
  tolp_internal::RecordSettings settings;
  // Default settings name no adapter, and read-through is on without being asked for, so the
  // overlap of the mates is the only thing that can find the insert's end here.
  settings.mates = {TrimSettings{}, TrimSettings{}};
  settings.output = {"o1.fastq", "o2.fastq"};
  tolp_internal::PreprocessCounts counts;
  // The record is an array of pointers, R1 first, and preprocess_record trims the reads in place;
  // that is why the checks below look at `reads` itself.
  Read* record[] = {&reads[0], &reads[1]};
  const auto written = tolp_internal::preprocess_record(record, 2, settings, counts);
  for (size_t m = 0; m < 2; ++m)
    EXPECT_EQ(written.mate[m], tolp_internal::Destination::output);
  EXPECT_EQ(reads[0].sequence, insert);
  EXPECT_EQ(reads[1].sequence, tolp::reverse_complement(insert));
  EXPECT_EQ(reads[1].quality, high_quality(60));
  for (size_t m = 0; m < 2; ++m) {
    EXPECT_EQ(counts.mates[m].steps[tolp_internal::kReadThrough].reads, 1u);
    // Each mate has 150 bases and the insert 60, so 150 - 60 = 90 bases go from each.
    EXPECT_EQ(counts.mates[m].steps[tolp_internal::kReadThrough].bases, 90u);
  }
  // The removed tails are the adapters: their first 20 bases are tallied.
  const auto tails1 = counts.tails[0].most_common(5);
  const auto tails2 = counts.tails[1].most_common(5);
  // One pair gives one tail per mate, hence a single key in each tally although up to 5 were asked
  // for. A second key would mean that a tail had been counted twice.
  ASSERT_EQ(tails1.size(), 1u);
  ASSERT_EQ(tails2.size(), 1u);
  EXPECT_EQ(tails1[0].sequence, kAdapter1.substr(0, 20));
  EXPECT_EQ(tails2[0].sequence, kAdapter2.substr(0, 20));
}

TEST(PlanTrim, RunsTheStepsInOrderEachOnWhatTheEarlierLeft) {
  // The settings below hold a pointer to this search, so it has to outlive the table. Indels are
  // allowed here, unlike in the substitution tests.
  const tolp_internal::AdapterSearch adapter("AGATCGGAAGAGC", 0.1, 3, true);
  // 30 bases that end in neither G nor the adapter's first base.
  const std::string insert = "ACGTTGCAACGTTGCAACGTTGCAACGTTC";
  struct Case {
    const char* what;
    Read read;
    // Filled by position: poly-G on or off, 5' and 3' quality cutoffs, adapter, then the fixed
    // cuts for UMI, front and tail. {false, 0, 20, &adapter, 8, 2, 3} thus takes 8 UMI bases, 2 at
    // the front and 3 at the tail; cuts left out are 0.
    TrimSettings settings;
    // Where the mates' overlap put the insert's end, counted in the untrimmed read, or kNone when
    // it found none. A given length also rules out the adapter search, even when it leads to no
    // cut.
    size_t insert_length;
    // The kept range, from start up to but not including stop, in places of the untrimmed read.
    // Cuts that meet or cross leave start == stop: in #I5555 the 3' sum at cutoff 40 climbs to 4 *
    // 20 + 0 + 38 = 118 at the first base, but stop is held at the start of 1, so the 3' step
    // counts 5 bases and not 6.
    size_t start, stop;
    // poly_g, quality_5, quality_3, adapter, read_through, umi, front, tail
    std::vector<size_t> removed;
    // Where the adapter begins in the untrimmed read, by overlap or by search, and kNone if
    // neither found it. It is not bound to the kept range: it is 45 where the tail cut already
    // stopped the read at 43, and 5 where the front cut starts it at 8.
    size_t tail_start;
  } cases[] = {
      // Quality cuts the adapter's low last 8 bases first; what is left of
      // the adapter is then found as a partial one.
      {"quality, then the adapter in what remains",
       Read("r", insert + "AGATCGGAAGAGC", std::string(35, 'I') + std::string(8, '#')),
       TrimSettings{false, 0, 20, &adapter}, TrimPlan::kNone, 0, 30, {0, 0, 8, 5, 0, 0, 0, 0}, 30},
      {"the 5' cut narrows where the adapter is searched",
       Read("r", "AGATCGGAAGAGC" + insert, std::string(13, '#') + std::string(30, 'I')),
       TrimSettings{false, 20, 0, &adapter}, TrimPlan::kNone, 13, 43, {0, 13, 0, 0, 0, 0, 0, 0},
       TrimPlan::kNone},
      {"poly-G goes before quality is judged",
       Read("r", insert + std::string(12, 'G'), std::string(30, 'I') + std::string(12, '#')),
       TrimSettings{true, 0, 20, &adapter}, TrimPlan::kNone, 0, 30, {12, 0, 0, 0, 0, 0, 0, 0},
       TrimPlan::kNone},
      // The overlap has fixed the insert's end: its last bases, a prefix of
      // the adapter, stay.
      {"read-through first, then no adapter in the insert",
       Read("r", insert + "AGATCGGAAGAGCTTTTT", std::string(48, 'I')),
       TrimSettings{false, 0, 20, &adapter}, 33, 0, 33, {0, 0, 0, 0, 15, 0, 0, 0}, 33},
      // 5' stops at the good second base; 3' at cutoff 40 runs through it
      // to the start: the cuts cross and the 3' step removes the rest.
      {"crossing quality cuts leave an empty read", Read("r", "ACGTAC", "#I5555"),
       TrimSettings{false, 20, 40, nullptr}, TrimPlan::kNone, 1, 1, {0, 1, 5, 0, 0, 0, 0, 0},
       TrimPlan::kNone},
      {"nothing to do", Read("r", insert, std::string(30, 'I')),
       TrimSettings{true, 20, 20, &adapter}, TrimPlan::kNone, 0, 30, {0, 0, 0, 0, 0, 0, 0, 0},
       TrimPlan::kNone},
      // The fixed cuts: the UMI's bases, then the front, then the tail.
      {"UMI, front and tail, each on what the one before left",
       Read("r", "TTTTTTTT" + insert, std::string(38, 'I')),
       TrimSettings{false, 0, 20, &adapter, 8, 2, 3}, TrimPlan::kNone, 10, 35,
       {0, 0, 0, 0, 0, 8, 2, 3}, TrimPlan::kNone},
      {"fixed cuts longer than the read take what is there",
       Read("r", "ACGTACGTAC", std::string(10, 'I')), TrimSettings{false, 0, 0, nullptr, 4, 4, 5},
       TrimPlan::kNone, 8, 8, {0, 0, 0, 0, 0, 4, 4, 2}, TrimPlan::kNone},
      {"a read of G only: poly-G takes what the UMI left",
       Read("r", std::string(20, 'G'), std::string(20, 'I')),
       TrimSettings{true, 0, 0, nullptr, 8, 0, 0}, TrimPlan::kNone, 8, 8,
       {12, 0, 0, 0, 0, 8, 0, 0}, TrimPlan::kNone},
      {"poly-G is judged at the end the tail cut left",
       Read("r", insert + std::string(12, 'G') + "ACT", std::string(45, 'I')),
       TrimSettings{true, 0, 0, nullptr, 0, 0, 3}, TrimPlan::kNone, 0, 30,
       {12, 0, 0, 0, 0, 0, 0, 3}, TrimPlan::kNone},
      // Places stay in the untrimmed read: read-through at 33 of 48 takes
      // what the tail's 5 bases left past it.
      {"read-through cuts only what the tail left",
       Read("r", insert + "AGATCGGAAGAGCTTTTT", std::string(48, 'I')),
       TrimSettings{false, 0, 20, &adapter, 0, 0, 5}, 33, 0, 33, {0, 0, 0, 0, 10, 0, 0, 5}, 33},
      {"an insert ending in bases the tail took: no cut, and no adapter searched",
       Read("r", insert + "AGATCGGAAGAGCTTTTT", std::string(48, 'I')),
       TrimSettings{false, 0, 20, &adapter, 0, 0, 5}, 45, 0, 43, {0, 0, 0, 0, 0, 0, 0, 5}, 45},
      {"an insert ending inside the front cut: read-through takes the rest",
       Read("r", insert + "AGATCGGAAGAGCTTTTT", std::string(48, 'I')),
       TrimSettings{false, 0, 0, nullptr, 0, 8, 0}, 5, 8, 8, {0, 0, 0, 0, 40, 0, 8, 0}, 5},
      {"the adapter after the front cut, found in untrimmed coordinates",
       Read("r", "ACGTA" + insert + "AGATCGGAAGAGC", std::string(48, 'I')),
       TrimSettings{false, 0, 20, &adapter, 0, 5, 0}, TrimPlan::kNone, 5, 35,
       {0, 0, 0, 13, 0, 0, 5, 0}, 35},
      {"the tail cut first, then the adapter's start at the new end",
       Read("r", insert + "AGATCGGAAGAGC", std::string(43, 'I')),
       TrimSettings{false, 0, 20, &adapter, 0, 0, 8}, TrimPlan::kNone, 0, 30,
       {0, 0, 0, 5, 0, 0, 0, 8}, 30},
  };
  for (const auto& c : cases) {
    // Only plans: the read is left as it is, so the same case can be compared with the plan and
    // then trimmed from a copy.
    const TrimPlan plan = tolp_internal::plan_trim(c.read, c.settings, c.insert_length);
    EXPECT_EQ(plan.start, c.start) << c.what;
    EXPECT_EQ(plan.stop, c.stop) << c.what;
    EXPECT_EQ(std::vector<size_t>(plan.removed.begin(), plan.removed.end()), c.removed) << c.what;
    EXPECT_EQ(plan.tail_start, c.tail_start) << c.what;
    // No base is removed by two steps.
    size_t removed = 0;
    for (const size_t bases : plan.removed) removed += bases;
    // Holds in the other direction too: no base disappears without a step to account for it. For
    // the UMI, front and tail row that is 8 + 2 + 3 = 13 = 38 - 25.
    EXPECT_EQ(removed, c.read.sequence.size() - plan.length()) << c.what;
    // apply_trim changes the read it is given, so it works on a copy and the untrimmed read stays
    // for the comparison. Sequence and quality must be cut to the same range or their bases and
    // scores would no longer line up.
    Read trimmed = c.read;
    tolp_internal::apply_trim(trimmed, plan);
    EXPECT_EQ(trimmed.sequence, c.read.sequence.substr(c.start, c.stop - c.start)) << c.what;
    EXPECT_EQ(trimmed.quality, c.read.quality.substr(c.start, c.stop - c.start)) << c.what;
  }
}

TEST(PlanTrim, RefusesAQualityOfAnotherLength) {
  // Caught by hand rather than with EXPECT_THROW because the message is part of what is tested.
  // Without a throw, ADD_FAILURE is reached and the test fails.
  try {
    tolp_internal::plan_trim(Read("r", "ACGT", "III"), TrimSettings{}, TrimPlan::kNone);
    ADD_FAILURE() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "read sequence and quality lengths differ");
  }
}

TEST(FilterRead, JudgesTheTrimmedRangeByLengthThenNThenComplexity) {
  // Infinity switches off both the N limit and the length limit, since no count or length exceeds
  // it.
  const double off = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::string sequence;
    // The range that trimming kept; the filters judge just this part, and the complexity rows show
    // it: the same read passes from 5 to 14 and fails from 0 to 14.
    size_t start, stop;
    int min_length;
    // Two meanings in one number: below 1 it is a share of the trimmed length, from 1 up a count
    // of N. At 0.2, a range of 6 bases allows 1.2, so its single N passes, while the whole read
    // with 3 N in 8 would not.
    double max_n;
    FilterOutcome expected;
    // The last two members have defaults that turn their filters off, so rows that are not about
    // them can leave them out.
    double max_length = std::numeric_limits<double>::infinity();
    // The least share of neighbouring bases that must differ; 0 is off. 3 changes over 10 pairs is
    // 0.3 and passes a limit of 0.3, while 3 over 11 is about 0.27 and fails. One base has no
    // pairs, so it passes even at 1.
    double low_complexity = 0;
  } cases[] = {
      {"long enough", "ACGTACGTAC", 0, 10, 10, off, FilterOutcome::pass},
      {"one short", "ACGTACGTAC", 0, 9, 10, off, FilterOutcome::too_short},
      {"min_length 0 keeps an empty read", "ACGT", 2, 2, 0, off, FilterOutcome::pass},
      {"N outside the kept range do not count", "NNACGTNN", 2, 6, 0, 0, FilterOutcome::pass},
      {"max_n 0 allows no N", "ACGNACGT", 0, 8, 0, 0, FilterOutcome::too_many_n},
      {"a count at the limit passes", "ANGNACGT", 0, 8, 0, 2, FilterOutcome::pass},
      {"a count over the limit", "ANNNACGT", 0, 8, 0, 2, FilterOutcome::too_many_n},
      {"lower-case n counts", "AnnnACGT", 0, 8, 0, 2, FilterOutcome::too_many_n},
      {"a fraction of the length: 0.25 of 8 allows 2", "ANGNACGT", 0, 8, 0, 0.25,
       FilterOutcome::pass},
      {"a fraction of the length: 3 of 8 is over 0.25", "ANNNACGT", 0, 8, 0, 0.25,
       FilterOutcome::too_many_n},
      {"the fraction is of the trimmed length", "NNACGTAN", 2, 8, 0, 0.2, FilterOutcome::pass},
      {"max_n 1 is a count", "NACGTACG", 0, 8, 0, 1, FilterOutcome::pass},
      {"infinite max_n is off", "NNNNNNNN", 0, 8, 0, off, FilterOutcome::pass},
      {"too short wins over too many N", "NNNN", 0, 4, 5, 0, FilterOutcome::too_short},
      {"max_length: at the limit passes", "ACGTACGTAC", 0, 10, 0, off, FilterOutcome::pass, 10},
      {"one over max_length", "ACGTACGTAC", 0, 10, 0, off, FilterOutcome::too_long, 9},
      {"max_length judges the trimmed length", "ACGTACGTAC", 2, 10, 0, off, FilterOutcome::pass,
       8},
      {"too long wins over too many N", "NNNNNNNNNN", 0, 10, 0, 0, FilterOutcome::too_long, 5},
      {"too many N wins over low complexity", "NNNNNNNN", 0, 8, 0, 0,
       FilterOutcome::too_many_n, off, 0.5},
      // fastp's share: changes over the length - 1 base pairs.
      {"3 changes over 10 pairs is not below 0.3", "AAACCCGGGTT", 0, 11, 0, off,
       FilterOutcome::pass, off, 0.3},
      {"3 changes over 11 pairs is below 0.3", "AAACCCGGGTTT", 0, 12, 0, off,
       FilterOutcome::low_complexity, off, 0.3},
      {"a run of one base", "AAAAAAAAAA", 0, 10, 0, off, FilterOutcome::low_complexity, off,
       0.01},
      {"lower case is its base", "aAaAaAaA", 0, 8, 0, off, FilterOutcome::low_complexity, off,
       0.1},
      {"complexity of the trimmed range only", "AAAAAACGTACGTA", 5, 14, 0, off,
       FilterOutcome::pass, off, 0.9},
      {"the same read untrimmed is low", "AAAAAACGTACGTA", 0, 14, 0, off,
       FilterOutcome::low_complexity, off, 0.9},
      {"1 drops a read with any repeat", "ACGTTACG", 0, 8, 0, off, FilterOutcome::low_complexity,
       off, 1},
      {"one base has nothing to judge", "A", 0, 1, 0, off, FilterOutcome::pass, off, 1},
      {"0 turns the filter off", "AAAAAAAA", 0, 8, 0, off, FilterOutcome::pass, off, 0},
  };
  for (const auto& c : cases) {
    const Read read("r", c.sequence, std::string(c.sequence.size(), 'I'));
    // A plan made by hand with just the kept range set, which tests the filter apart from the
    // trimming steps that would normally produce it.
    TrimPlan plan;
    plan.start = c.start;
    plan.stop = c.stop;
    EXPECT_EQ(tolp_internal::filter_read(read, plan,
                                         {c.min_length, c.max_n, c.max_length, c.low_complexity}),
              c.expected)
        << c.what;
  }
}

// A pair where R1 is the given read and R2 a plain good one, through the
// record decision with the filters min_length 10 and max_n 0.
TEST(PreprocessRecord, DropsAPairWhenEitherMateFailsAndKeepsTheOtherApartOnRequest) {
  // Each read is chosen against the limits of 10 bases and no N: 12 bases pass, 5 are too few, and
  // a single N is already one too many.
  const Read good("g", "ACGTACGTACGT", high_quality(12));
  const Read too_short("s", "ACGTA", high_quality(5));
  const Read with_n("n", "ACGTNCGTACGT", high_quality(12));
  struct Case {
    const char* what;
    Read r1, r2;
    bool unpaired;
    // Names in mate order, R1 before R2. Empty means that both mates are dropped.
    std::vector<std::string> outputs;
    // Counts of pairs, not of mates: one pair adds 1 to exactly one of them. When both mates fail
    // for different reasons, the filters' order decides and not the mate's place, so R2 being too
    // short wins over the N in R1.
    uint64_t output, too_short, too_many_n;
  } cases[] = {
      {"both pass", good, good, true, {"o1", "o2"}, 1, 0, 0},
      {"R1 too short, no unpaired outputs", too_short, good, false, {}, 0, 1, 0},
      {"R1 too short: R2 kept apart", too_short, good, true, {"u2"}, 0, 1, 0},
      {"R2 too many N: R1 kept apart", good, with_n, true, {"u1"}, 0, 0, 1},
      {"R2 too many N, no unpaired outputs", good, with_n, false, {}, 0, 0, 1},
      {"both fail: too short wins", with_n, too_short, true, {}, 0, 1, 0},
  };
  for (const auto& c : cases) {
    tolp_internal::RecordSettings settings;
    settings.mates = {TrimSettings{}, TrimSettings{}};
    // Minimum length and N limit; the other two filters keep their defaults and play no part here.
    settings.filters = {10, 0};
    settings.output = {"o1", "o2"};
    // Leaving the unpaired outputs empty is what makes the good mate of a failed pair be dropped
    // instead of kept apart.
    if (c.unpaired) settings.unpaired = {"u1", "u2"};
    tolp_internal::PreprocessCounts counts;
    // Fresh copies for each case, as the record is trimmed in place. The pointers in `record`
    // point into this vector, so it must not grow while they are in use.
    std::vector<Read> reads{c.r1, c.r2};
    Read* record[] = {&reads[0], &reads[1]};
    const auto written = tolp_internal::preprocess_record(record, 2, settings, counts);
    std::vector<std::string> outputs;
    for (size_t m = 0; m < 2; ++m) {
      // A mate that goes to neither destination adds no name, so a dropped mate shows up as a
      // missing entry.
      if (written.mate[m] == tolp_internal::Destination::output)
        outputs.push_back(settings.output[m]);
      else if (written.mate[m] == tolp_internal::Destination::unpaired)
        outputs.push_back(settings.unpaired[m]);
    }
    EXPECT_EQ(outputs, c.outputs) << c.what;
    EXPECT_EQ(counts.records.input, 1u) << c.what;
    EXPECT_EQ(counts.records.output, c.output) << c.what;
    EXPECT_EQ(counts.records.too_short, c.too_short) << c.what;
    EXPECT_EQ(counts.records.too_many_n, c.too_many_n) << c.what;
    for (size_t m = 0; m < 2; ++m) {
      const auto& mate = counts.mates[m];
      EXPECT_EQ(mate.reads_in, 1u) << c.what;
      // reads_out follows the pair: a mate written to the unpaired output is not part of it and is
      // counted in unpaired_reads instead. Adding both gives what was written for that mate.
      EXPECT_EQ(mate.reads_out, c.output) << c.what;
      // Worked out from the expected names, so the table needs no extra column: mate 0 is kept
      // apart exactly when "u1" is listed, mate 1 when "u2" is.
      const bool apart = std::find(c.outputs.begin(), c.outputs.end(),
                                   m == 0 ? "u1" : "u2") != c.outputs.end();
      EXPECT_EQ(mate.unpaired_reads, apart ? 1u : 0u) << c.what << " mate " << m;
      // The mate kept apart is the good one, written with its 12 bases untouched.
      EXPECT_EQ(mate.unpaired_bases, apart ? 12u : 0u) << c.what << " mate " << m;
    }
  }
}

// A pair is counted once, for the first reason in the filters' order that
// either mate failed for: too short, too long, too many N, low complexity.
TEST(PreprocessRecord, CountsAPairForTheFirstReasonEitherMateFailedFor) {
  const Read good("g", "ACGTACGTACGT", high_quality(12));
  const Read too_short("s", "ACGTA", high_quality(5));
  // 16 bases, over the maximum of 14 set below; the other reads, at 5 and 12 bases, stay under it.
  const Read too_long("l", "ACGTACGTACGTACGT", high_quality(16));
  const Read with_n("n", "ACGTNCGTACGT", high_quality(12));
  // No base differs from its neighbour, so its share is 0 of 11 pairs, below the limit of 0.3. In
  // the good read all 11 pairs differ.
  const Read repeat("r", "AAAAAAAAAAAA", high_quality(12));
  using tolp_internal::RecordCounts;
  struct Case {
    const char* what;
    Read r1, r2;
    // A pointer to member names the one counter the case must raise. Setting it through
    // expected.*c.reason spares a column for each counter.
    uint64_t RecordCounts::*reason;
  } cases[] = {
      {"both pass", good, good, &RecordCounts::output},
      {"too long", too_long, good, &RecordCounts::too_long},
      {"low complexity", good, repeat, &RecordCounts::low_complexity},
      {"too short over too long", too_long, too_short, &RecordCounts::too_short},
      {"too long over too many N", with_n, too_long, &RecordCounts::too_long},
      {"too many N over low complexity", repeat, with_n, &RecordCounts::too_many_n},
      {"both of low complexity", repeat, repeat, &RecordCounts::low_complexity},
  };
  for (const auto& c : cases) {
    tolp_internal::RecordSettings settings;
    settings.mates = {TrimSettings{}, TrimSettings{}};
    settings.filters = {10, 0, 14, 0.3};
    settings.output = {"o1", "o2"};
    tolp_internal::PreprocessCounts counts;
    std::vector<Read> reads{c.r1, c.r2};
    Read* record[] = {&reads[0], &reads[1]};
    tolp_internal::preprocess_record(record, 2, settings, counts);
    // Starts from zero counts and gets just the input and the named reason, so a pair that was
    // also counted for its second reason makes the comparison fail.
    RecordCounts expected;
    expected.input = 1;
    expected.*c.reason = 1;
    const RecordCounts& got = counts.records;
    // The counters are compared as one list, so a failure prints them together and shows which one
    // was raised instead.
    EXPECT_EQ(std::vector<uint64_t>({got.input, got.output, got.too_short, got.too_long,
                                     got.too_many_n, got.low_complexity}),
              std::vector<uint64_t>({expected.input, expected.output, expected.too_short,
                                     expected.too_long, expected.too_many_n,
                                     expected.low_complexity}))
        << c.what;
  }
}

// Bases a fixed cut took are not cut again by read-through or the adapter
// of either mate, and a pair's counts add up to what was written.
TEST(PreprocessRecord, CountsEveryBaseOfAPairOnceWithFixedCutsAndReadThrough) {
  const std::string insert = random_bases(60, 5);
  auto mates = mates_of(insert);
  // The fixed cuts differ between the mates on purpose: R1 loses bases inside the insert, R2 loses
  // bases past its end. Each touches the read-through cut in another way.
  const size_t front[] = {4, 0};
  const size_t tail[] = {0, 70};
  tolp_internal::RecordSettings settings;
  settings.mates.resize(2);
  for (size_t m = 0; m < 2; ++m) {
    settings.mates[m].trim_front = front[m];
    settings.mates[m].trim_tail = tail[m];
  }
  settings.output = {"o1", "o2"};
  tolp_internal::PreprocessCounts counts;
  // The mates themselves are trimmed, so `insert` is what is left to compare with afterwards.
  Read* record[] = {&mates.first, &mates.second};
  tolp_internal::preprocess_record(record, 2, settings, counts);
  // Read-through still finds the insert of 60 on the untrimmed mates.
  EXPECT_EQ(mates.first.sequence, insert.substr(4));
  // R2 keeps the whole insert: its tail cut leaves 150 - 70 = 80 bases, still past the insert's
  // end at 60.
  EXPECT_EQ(mates.second.sequence, tolp::reverse_complement(insert));
  const auto& r1 = counts.mates[0].steps;
  const auto& r2 = counts.mates[1].steps;
  EXPECT_EQ(r1[tolp_internal::kFront].bases, 4u);
  // The front cut does not change this number: the insert's end is at 60 of the untrimmed read, so
  // 150 - 60 = 90 bases go, and 56 remain after the 4 at the front.
  EXPECT_EQ(r1[tolp_internal::kReadThrough].bases, 90u);
  // R2's tail took 70 of the 90 bases past the insert; read-through the rest.
  EXPECT_EQ(r2[tolp_internal::kTail].bases, 70u);
  EXPECT_EQ(r2[tolp_internal::kReadThrough].bases, 20u);
  for (size_t m = 0; m < 2; ++m) {
    uint64_t removed = 0;
    for (const auto& step : counts.mates[m].steps) removed += step.bases;
    // In numbers, R1 is 150 - (4 + 90) = 56 and R2 is 150 - (70 + 20) = 60. A base counted by two
    // steps would make the left side too small.
    EXPECT_EQ(counts.mates[m].bases_in - removed, counts.mates[m].bases_out) << m;
    // The overlap fixed where each insert ends.
    EXPECT_EQ(counts.mates[m].cuts[tolp_internal::kCutOverlap], 1u) << m;
  }
}

TEST(TailTally, CountsPrefixesOfLongEnoughTailsMostCommonFirst) {
  // Two tallies, so that merging is tested along with counting; the key they share must have its
  // counts summed.
  tolp_internal::TailTally a;
  tolp_internal::TailTally b;
  const std::string adapter = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";
  a.count(adapter.data(), adapter.size());       // keyed by its first 20 bases
  // Takes a pointer and a length, so a prefix can be counted without copying it. Beyond 20 bases
  // the length makes no difference to the key: 34 and 25 bases land on the same one.
  a.count(adapter.data(), 25);                   // the same key
  b.count(adapter.data(), 20);                   // the same key again
  // Not merged into the 20-base key although it is a prefix of it: keys have to be equal as a
  // whole.
  b.count(adapter.data(), 9);                    // a short tail is its own key
  b.count("CCCCCCCCCC", 10);
  b.count("TTTTTTTTTT", 10);
  b.count(adapter.data(), 7);                    // below 8 bases: not counted
  // Brings the shared key to 2 + 1 = 3 and adds the three keys that only b has.
  a.add(b);
  const auto top = a.most_common(5);
  // The 20-base key, the 9-base one, the C and the T: four keys, fewer than the 5 asked for. The
  // tail of 7 bases would have made a fifth.
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[0].sequence, adapter.substr(0, 20));
  EXPECT_EQ(top[0].reads, 3u);
  // Equal counts in order of sequence.
  EXPECT_EQ(top[1].sequence, adapter.substr(0, 9));
  EXPECT_EQ(top[2].sequence, "CCCCCCCCCC");
  EXPECT_EQ(top[3].sequence, "TTTTTTTTTT");
  // The argument is an upper limit: it shortens a longer list, and asking for more than there is,
  // as above, returns just what was counted.
  EXPECT_EQ(a.most_common(2).size(), 2u);
  EXPECT_TRUE(tolp_internal::TailTally().most_common(5).empty());
}

}  // namespace
