// Adapter detection from the first reads of a run, on libraries made here
// the way a sequencer reads them: inserts of a chosen length distribution,
// then what follows the insert in the molecule (adapter, index, flow-cell
// end), then filler; a few miscalls. And the sample reader it works on.
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "container/mem_store.h"
#include "core/errors.h"
#include "core/sequence.h"
#include "ops/adapter_consensus.h"
#include "ops/adapter_detection.h"
#include "ops/base_codes.h"
#include "ops/de_novo_adapter.h"
#include "ops/read_sample.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::DetectedAdapter;
using tolp_internal::ReadSample;
using tolp_internal::detect_adapters;

const std::string kTruSeq1 = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";
const std::string kTruSeq2 = "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT";
const std::string kNextera1 = "CTGTCTCTTATACACATCTCCGAGCCCACGAGAC";
const std::string kNextera2 = "CTGTCTCTTATACACATCTGACGCTGCCGACGA";
const std::string kSmallRna = "TGGAATTCTCGGGTGCCAAGG";
// What the reads run into after the adapter: index, then the flow-cell end.
const std::string kAfterI7 = "CAGATCCA" "ATCTCGTATGCCGTCTTCTGCTTG";
const std::string kAfterI5 = "AGGCTATA" "GTGTAGATCTCGGTGGTCGCCGTATCATT";
// An adapter of no table (and nothing after it but filler).
const std::string kCustom1 = "GTCAAGTCCTTGCAGTACCGATTGACGGCTAACTCAGGTCATTCCGAGTACAAGTCGT";
const std::string kCustom2 = "CATGCCTAGGATTCAGCTTGACAGGTACTCGAAGCCATTGTCAGCGATCCTTAGAGCA";

using InsertLength = std::function<size_t(std::mt19937_64&)>;

// Log-normal, median 40 (mean about 45), within [10, 200]: most pairs read
// through, many far into the adapter.
size_t short_insert(std::mt19937_64& rng) {
  std::lognormal_distribution<double> draw(std::log(40.0), 0.5);
  for (;;) {
    const double length = std::round(draw(rng));
    if (length >= 10 && length <= 200) return static_cast<size_t>(length);
  }
}

// Normal, mean 250, sd 80, at least 20: about one pair in ten reads through.
size_t ordinary_insert(std::mt19937_64& rng) {
  std::normal_distribution<double> draw(250, 80);
  return static_cast<size_t>(std::max(20.0, std::round(draw(rng))));
}

// Longer than any read: no read-through at all.
size_t long_insert(std::mt19937_64& rng) {
  return std::uniform_int_distribution<size_t>(300, 600)(rng);
}

// Small RNAs.
size_t small_rna_insert(std::mt19937_64& rng) {
  return std::uniform_int_distribution<size_t>(18, 30)(rng);
}

struct Library {
  InsertLength insert_length;
  std::string after_insert1;  // what R1 reads after the insert
  std::string after_insert2;  // and R2
  size_t read_length = 150;
  // Fragments are windows of `source` in this share of the pairs, random
  // sequence in the others.
  std::string source{};
  double source_share = 0;
  // Whether `source` lies between fresh random bases in every fragment,
  // as a repeat at many places of a genome does.
  bool varying_flanks = false;
  double miscall_rate = 0.002;
};

std::string random_bases(size_t n, std::mt19937_64& rng) {
  std::string bases(n, 'A');
  uint64_t bits = 0;
  for (size_t j = 0; j < n; ++j) {
    if (j % 32 == 0) bits = rng();
    bases[j] = "ACGT"[bits & 3];
    bits >>= 2;
  }
  return bases;
}

class LibraryReads {
 public:
  LibraryReads(const Library& library, uint64_t seed) : library_(library), rng_(seed) {}

  // Mates of `pairs` fragments; `mates` 1 keeps R1 only.
  ReadSample sample(size_t pairs, size_t mates = 2) {
    ReadSample sample;
    sample.mates.resize(mates);
    for (size_t i = 0; i < pairs; ++i) {
      const std::string insert = fragment(library_.insert_length(rng_));
      sample.mates[0].push_back(read(insert, library_.after_insert1));
      if (mates > 1)
        sample.mates[1].push_back(read(tolp::reverse_complement(insert), library_.after_insert2));
    }
    return sample;
  }

 private:
  std::string fragment(size_t length) {
    if (!library_.source.empty() && unit_(rng_) < library_.source_share) {
      const std::string source =
          library_.varying_flanks
              ? random_bases(length, rng_) + library_.source + random_bases(length, rng_)
              : library_.source;
      if (source.size() >= length) {
        const size_t at = std::uniform_int_distribution<size_t>(0, source.size() - length)(rng_);
        return source.substr(at, length);
      }
    }
    return random_bases(length, rng_);
  }

  std::string read(const std::string& strand, const std::string& after) {
    const size_t length = library_.read_length;
    std::string bases = strand.substr(0, length);
    if (bases.size() < length) bases += after.substr(0, length - bases.size());
    if (bases.size() < length) bases += random_bases(length - bases.size(), rng_);
    // Miscalls a geometric number of bases apart: one draw per miscall
    // rather than one per base.
    std::geometric_distribution<size_t> gap(library_.miscall_rate);
    for (size_t j = gap(rng_); j < bases.size(); j += 1 + gap(rng_))
      bases[j] = "ACGT"[(code(bases[j]) + 1 + rng_() % 3) % 4];
    return bases;
  }

  static size_t code(char base) { return tolp_internal::base_code(base); }

  const Library& library_;
  std::mt19937_64 rng_;
  std::uniform_real_distribution<double> unit_{0, 1};
};

ReadSample sample_of(const Library& library, size_t pairs, size_t mates, uint64_t seed = 11) {
  return LibraryReads(library, seed).sample(pairs, mates);
}

std::string describe(const DetectedAdapter& adapter) {
  return adapter.method + " '" + adapter.sequence + "' (" + adapter.known_name + ", " +
         std::to_string(adapter.reads) + " reads)";
}

constexpr size_t kPairs = 20000;

// What a mate should get: the method, the name, and the molecule that the
// detected sequence must begin, for at least `at_least` bases.
struct Expected {
  const char* method;
  std::string name;
  std::string molecule;
  size_t at_least;
};

void expect_detected(const DetectedAdapter& got, const Expected& expected,
                     const std::string& what) {
  SCOPED_TRACE(what + ": " + describe(got));
  EXPECT_EQ(got.method, expected.method);
  EXPECT_EQ(got.known_name, expected.name);
  EXPECT_GE(got.sequence.size(), expected.at_least);
  EXPECT_LE(got.sequence.size(), tolp_internal::kMaxDetectedAdapter);
  EXPECT_EQ(expected.molecule.compare(0, got.sequence.size(), got.sequence), 0);
  EXPECT_GT(got.reads, 0u);
  EXPECT_LE(got.reads, kPairs);
}

TEST(DetectAdapters, PairsGetEachMatesAdapterFromTheirOverlap) {
  const std::string truseq1 = kTruSeq1 + kAfterI7, truseq2 = kTruSeq2 + kAfterI5;
  const std::string nextera1 = kNextera1 + kAfterI7, nextera2 = kNextera2 + kAfterI5;
  struct Case {
    const char* what;
    Library library;
    Expected r1, r2;
  } cases[] = {
      {"TruSeq, short inserts", {short_insert, truseq1, truseq2},
       {"overlap", "TruSeq Adapter, Read 1", truseq1, 64},
       {"overlap", "TruSeq Adapter, Read 2", truseq2, 64}},
      // Only about one pair in ten reads through, most of them not far.
      {"TruSeq, ordinary inserts", {ordinary_insert, truseq1, truseq2},
       {"overlap", "TruSeq Adapter, Read 1", truseq1, kTruSeq1.size()},
       {"overlap", "TruSeq Adapter, Read 2", truseq2, kTruSeq2.size()}},
      {"Nextera, short inserts", {short_insert, nextera1, nextera2},
       {"overlap", "Nextera Adapter, Read 1", nextera1, 64},
       {"overlap", "Nextera Adapter, Read 2", nextera2, 64}},
      {"Nextera, ordinary inserts", {ordinary_insert, nextera1, nextera2},
       {"overlap", "Nextera Adapter, Read 1", nextera1, kNextera1.size()},
       {"overlap", "Nextera Adapter, Read 2", nextera2, kNextera2.size()}},
      // No table has it: the overlap finds it all the same, unnamed.
      {"custom adapter, ordinary inserts", {ordinary_insert, kCustom1, kCustom2},
       {"overlap", "", kCustom1, 30}, {"overlap", "", kCustom2, 30}},
  };
  for (const Case& c : cases) {
    const std::vector<DetectedAdapter> got = detect_adapters(sample_of(c.library, kPairs, 2));
    ASSERT_EQ(got.size(), 2u) << c.what;
    expect_detected(got[0], c.r1, std::string(c.what) + ", R1");
    expect_detected(got[1], c.r2, std::string(c.what) + ", R2");
  }
}

TEST(DetectAdapters, SingleReadsGetATableAdapterByItsStart) {
  const std::string truseq1 = kTruSeq1 + kAfterI7, truseq2 = kTruSeq2 + kAfterI5;
  const std::string small_rna = kSmallRna + "AACTCCAGTCAC" + kAfterI7;
  struct Case {
    const char* what;
    Library library;
    size_t mate;  // which mate's reads alone make the sample
    Expected expected;
  } cases[] = {
      {"TruSeq R1, short inserts", {short_insert, truseq1, truseq2}, 0,
       {"known", "TruSeq Adapter, Read 1", truseq1, 64}},
      {"TruSeq R1, ordinary inserts", {ordinary_insert, truseq1, truseq2}, 0,
       {"known", "TruSeq Adapter, Read 1", truseq1, kTruSeq1.size()}},
      // Read 2's adapter starts as read 1's does: what follows tells them apart.
      {"TruSeq R2 alone", {ordinary_insert, truseq1, truseq2}, 1,
       {"known", "TruSeq Adapter, Read 2", truseq2, kTruSeq2.size()}},
      {"Nextera R1, ordinary inserts", {ordinary_insert, kNextera1 + kAfterI7, truseq2}, 0,
       {"known", "Nextera Adapter, Read 1", kNextera1 + kAfterI7, kNextera1.size()}},
      {"small RNA, reads of 50", {small_rna_insert, small_rna, small_rna, 50}, 0,
       {"known", "Illumina Small RNA 3' Adapter", small_rna, kSmallRna.size()}},
  };
  for (const Case& c : cases) {
    ReadSample pairs = sample_of(c.library, kPairs, 2);
    ReadSample single;
    single.mates.push_back(std::move(pairs.mates[c.mate]));
    const std::vector<DetectedAdapter> got = detect_adapters(single);
    ASSERT_EQ(got.size(), 1u) << c.what;
    expect_detected(got[0], c.expected, c.what);
  }
}

TEST(DetectAdapters, SingleReadsGetAnUnknownAdapterFromTheirKmers) {
  // Begins as the TruSeq adapters do, then goes on otherwise: the table's
  // k-mer finds its reads, what follows is no table adapter, and the rules
  // for an unknown adapter take it from there.
  const std::string truseq_start = kTruSeq1.substr(0, 13) + kCustom2;
  struct Case {
    const char* what;
    InsertLength inserts;
    std::string adapter;
    const char* method;
  } cases[] = {
      {"short inserts", short_insert, kCustom1, "kmer"},
      {"ordinary inserts", ordinary_insert, kCustom1, "kmer"},
      {"TruSeq's start, short inserts", short_insert, truseq_start, "known"},
      {"TruSeq's start, ordinary inserts", ordinary_insert, truseq_start, "known"},
  };
  for (const Case& c : cases) {
    const std::vector<DetectedAdapter> got =
        detect_adapters(sample_of({c.inserts, c.adapter, kCustom2}, kPairs, 1));
    ASSERT_EQ(got.size(), 1u);
    SCOPED_TRACE(std::string(c.what) + ": " + describe(got[0]));
    EXPECT_EQ(got[0].method, c.method);
    EXPECT_EQ(got[0].known_name, "");
    // From the adapter's first base: the insert ends before it vary.
    EXPECT_GE(got[0].sequence.size(), 30u);
    EXPECT_EQ(c.adapter.compare(0, got[0].sequence.size(), got[0].sequence), 0);
  }
}

// Libraries whose reads never run into an adapter, at the full sample size,
// where chance k-mer hits are most numerous.
TEST(DetectAdapters, LibrariesWithoutAdaptersGetNone) {
  std::mt19937_64 rng(5);
  // An abundant transcript: fragments lie inside it, so every k-mer but
  // those of its very start has the same bases on both sides.
  const std::string transcript = random_bases(2000, rng);
  // A satellite array: one unit of 171 bases, repeated.
  const std::string unit = random_bases(171, rng);
  std::string satellite;
  while (satellite.size() < 3000) satellite += unit;
  // A transposon: 300 bases at many places, so what precedes its start
  // varies as what precedes an adapter does.
  const std::string transposon = random_bases(300, rng);
  const std::string poly_g(150, 'G'), poly_a(150, 'A'), poly_t(150, 'T');
  struct Case {
    const char* what;
    Library library;
  } cases[] = {
      {"inserts longer than the reads", {long_insert, kTruSeq1, kTruSeq2}},
      {"a transcript in 40 % of the reads",
       {long_insert, kTruSeq1, kTruSeq2, 150, transcript, 0.4}},
      {"a satellite in 30 % of the reads", {long_insert, kTruSeq1, kTruSeq2, 150, satellite, 0.3}},
      {"a transposon in 20 % of the fragments",
       {long_insert, kTruSeq1, kTruSeq2, 150, transposon, 0.2, true}},
      // Two-colour instruments read G where the signal ends, and poly-A
      // tails follow transcripts: both follow varying inserts, as adapters
      // do, but are left to their own trimming steps.
      {"poly-G after short inserts", {short_insert, poly_g, poly_g}},
      {"poly-A after short inserts", {short_insert, poly_a, poly_t}},
  };
  for (const Case& c : cases) {
    ReadSample pairs = sample_of(c.library, tolp_internal::kDetectionRecords, 2);
    ReadSample single;
    single.mates.push_back(pairs.mates[0]);
    for (const ReadSample* sample : {&pairs, &single}) {
      const std::vector<DetectedAdapter> got = detect_adapters(*sample);
      ASSERT_EQ(got.size(), sample->mates.size()) << c.what;
      for (const DetectedAdapter& mate : got) {
        SCOPED_TRACE(std::string(c.what) + (got.size() == 2 ? ", pairs: " : ", single: ") +
                     describe(mate));
        EXPECT_EQ(mate.method, "none");
        EXPECT_EQ(mate.sequence, "");
        EXPECT_EQ(mate.known_name, "");
        EXPECT_EQ(mate.reads, 0u);
      }
    }
  }
}

// Some reads in lower case, some with N, some shorter than a k-mer: the
// rest still show the adapter, and the result is what the clean reads give.
TEST(DetectAdapters, ReadsWithNLowerCaseAndShortOnesDoNotDisturb) {
  const Library library{short_insert, kTruSeq1 + kAfterI7, kTruSeq2 + kAfterI5};
  const ReadSample clean = sample_of(library, kPairs, 2);
  ReadSample messy = clean;
  for (std::vector<std::string>& reads : messy.mates) {
    for (size_t i = 0; i < reads.size(); ++i) {
      std::string& read = reads[i];
      if (i % 3 == 0)
        for (char& c : read) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (i % 5 == 0)
        for (size_t j = i % 7; j < read.size(); j += 37) read[j] = 'N';
      if (i % 11 == 0) read.resize(i % 12);
    }
  }
  ReadSample messy_single;
  messy_single.mates.push_back(messy.mates[0]);
  const std::vector<DetectedAdapter> expected = detect_adapters(clean);
  const std::vector<DetectedAdapter> got = detect_adapters(messy);
  ASSERT_EQ(got.size(), 2u);
  for (size_t m = 0; m < 2; ++m) {
    SCOPED_TRACE(describe(got[m]));
    EXPECT_EQ(got[m].method, "overlap");
    EXPECT_EQ(got[m].sequence, expected[m].sequence);
    EXPECT_EQ(got[m].known_name, expected[m].known_name);
  }
  const std::vector<DetectedAdapter> single = detect_adapters(messy_single);
  ASSERT_EQ(single.size(), 1u);
  SCOPED_TRACE(describe(single[0]));
  EXPECT_EQ(single[0].method, "known");
  EXPECT_EQ(single[0].known_name, "TruSeq Adapter, Read 1");
  EXPECT_EQ(single[0].sequence, expected[0].sequence);
}

TEST(DetectAdapters, NothingToGoOnGivesNone) {
  EXPECT_TRUE(detect_adapters(ReadSample{}).empty());
  const std::vector<std::string> short_reads(5000, "ACGTTGCAAGC");  // 11 bases
  const std::vector<std::string> all_n(5000, std::string(150, 'N'));
  const std::vector<std::string> empty_reads(5000, "");
  struct Case {
    const char* what;
    ReadSample sample;
  } cases[] = {
      {"two mates without reads", {{{}, {}}}},
      {"one mate without reads", {{{}}}},
      {"reads shorter than a k-mer, pairs", {{short_reads, short_reads}}},
      {"reads shorter than a k-mer, single", {{short_reads}}},
      {"reads of N only", {{all_n, all_n}}},
      {"empty reads", {{empty_reads, empty_reads, empty_reads}}},
  };
  for (const Case& c : cases) {
    const std::vector<DetectedAdapter> got = detect_adapters(c.sample);
    ASSERT_EQ(got.size(), c.sample.mates.size()) << c.what;
    for (const DetectedAdapter& mate : got) {
      EXPECT_EQ(mate.method, "none") << c.what;
      EXPECT_EQ(mate.sequence, "") << c.what;
    }
  }
}

TEST(DetectAdapters, SameResultOnAnyNumberOfThreads) {
  const std::string small_rna = kSmallRna + "AACTCCAGTCAC" + kAfterI7;
  // Pairs settled by their overlap, and pairs too short for it, whose
  // mates are searched side by side.
  for (const Library& library : {Library{short_insert, kTruSeq1 + kAfterI7, kTruSeq2 + kAfterI5},
                                 Library{small_rna_insert, small_rna, small_rna, 50}}) {
    const ReadSample sample = sample_of(library, kPairs, 2);
    std::vector<DetectedAdapter> serial, parallel;
    tbb::task_arena(1).execute([&] { serial = detect_adapters(sample); });
    tbb::task_arena(4).execute([&] { parallel = detect_adapters(sample); });
    ASSERT_EQ(serial.size(), 2u);
    ASSERT_EQ(parallel.size(), 2u);
    for (size_t m = 0; m < 2; ++m) {
      EXPECT_NE(serial[m].method, "none");
      EXPECT_EQ(describe(parallel[m]), describe(serial[m]));
    }
  }
}

TEST(KnownAdapterName, NamesTheTableAdapterASequenceAgreesWithLongest) {
  std::string three_off = kTruSeq1, four_off = kTruSeq1;
  for (size_t j : {20, 25, 30}) three_off[j] = three_off[j] == 'A' ? 'C' : 'A';
  for (size_t j : {20, 25, 30, 33}) four_off[j] = four_off[j] == 'A' ? 'C' : 'A';
  struct Case {
    std::string sequence;
    const char* name;
  } cases[] = {
      {kTruSeq1, "TruSeq Adapter, Read 1"},
      {kTruSeq2, "TruSeq Adapter, Read 2"},
      {kNextera2, "Nextera Adapter, Read 2"},
      {kSmallRna, "Illumina Small RNA 3' Adapter"},
      // Longer than the table has it: the table's part decides.
      {kTruSeq1 + kAfterI7, "TruSeq Adapter, Read 1"},
      {kTruSeq1.substr(0, 16), "TruSeq Adapter, Read 1"},
      // The 13 bases both TruSeq adapters begin with name neither.
      {kTruSeq1.substr(0, 13), ""},
      {kSmallRna.substr(0, 11), ""},
      // One base in ten may differ.
      {three_off, "TruSeq Adapter, Read 1"},
      {four_off, ""},
      {kCustom1, ""},
      // Not a read-through adapter.
      {"AATGATACGGCGACCACCGAGATCTACAC", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tolp_internal::known_adapter_name(c.sequence), c.name) << c.sequence;
}

TEST(IsLowComplexity, SkipsRunsAndShortPeriods) {
  struct Case {
    const char* kmer;
    bool low;
  } cases[] = {
      {"AAAAAAAAAAAA", true},  {"ACACACACACAC", true}, {"AAAAAGAAAAAG", true},
      {"CAGCAGCAGCAG", true},  {"ACGTACGTACGT", true}, {"TCAGGGGGGGGG", true},
      {"ATCGGGGGGGGG", true},  {"AGATCGGAAGAG", false}, {"CTGTCTCTTATA", false},
      {"TGGAATTCTCGG", false}, {"ACGTCAGGGGGG", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tolp_internal::is_low_complexity(tolp_internal::kmer_code(c.kmer, 12)), c.low)
        << c.kmer;
}

TEST(AdapterConsensus, FollowsTheMajorityWhileEnoughTailsAgree) {
  using tolp_internal::ConsensusEnd;
  auto tails = [](std::initializer_list<std::pair<size_t, const char*>> groups) {
    std::vector<std::string_view> all;
    for (const auto& group : groups) all.insert(all.end(), group.first, group.second);
    return all;
  };
  struct Case {
    const char* what;
    std::vector<std::string_view> tails;
    size_t max_length;
    const char* bases;
    ConsensusEnd end;
  } cases[] = {
      {"all alike, to their end", tails({{10, "ACGT"}}), 64, "ACGT", ConsensusEnd::depth},
      {"all alike, cut at the limit", tails({{10, "ACGT"}}), 2, "AC", ConsensusEnd::limit},
      {"too few tails", tails({{9, "ACGT"}}), 64, "", ConsensusEnd::depth},
      // 21 tails: a position needs 11 of them.
      {"fewer than half reach on", tails({{10, "ACGTA"}, {11, "AC"}}), 64, "AC",
       ConsensusEnd::depth},
      {"half reach on", tails({{11, "ACGTA"}, {10, "AC"}}), 64, "ACGTA", ConsensusEnd::depth},
      {"70 % agree", tails({{7, "ACGA"}, {3, "ACGT"}}), 64, "ACGA", ConsensusEnd::depth},
      {"60 % agree", tails({{6, "ACGA"}, {4, "ACGT"}}), 64, "ACG", ConsensusEnd::disagreement},
      {"N votes against", tails({{6, "ACGA"}, {4, "ACNA"}}), 64, "AC",
       ConsensusEnd::disagreement},
      {"either case", tails({{5, "acgt"}, {5, "ACGT"}}), 64, "ACGT", ConsensusEnd::depth},
      {"nothing asked", tails({{10, "ACGT"}}), 0, "", ConsensusEnd::limit},
  };
  for (const Case& c : cases) {
    const tolp_internal::Consensus got = tolp_internal::consensus_of(c.tails, c.max_length);
    EXPECT_EQ(got.bases, c.bases) << c.what;
    EXPECT_EQ(got.end, c.end) << c.what;
  }
}

// Reads named r0, r1, ... of varying length, in mixed case.
std::vector<Read> mixed_case_reads(size_t n) {
  std::mt19937_64 rng(3);
  std::vector<Read> reads;
  for (size_t i = 0; i < n; ++i) {
    std::string bases = random_bases(20 + i % 13, rng);
    for (size_t j = 0; j < bases.size(); j += 3)
      bases[j] = static_cast<char>(std::tolower(static_cast<unsigned char>(bases[j])));
    if (i % 4 == 0) bases[1] = 'N';
    reads.emplace_back("r" + std::to_string(i), bases, std::string(bases.size(), 'I'));
  }
  return reads;
}

std::vector<std::string> upper_sequences(const std::vector<Read>& reads, size_t n) {
  std::vector<std::string> sequences;
  for (size_t i = 0; i < n && i < reads.size(); ++i) {
    std::string upper = reads[i].sequence;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    sequences.push_back(upper);
  }
  return sequences;
}

TEST(ReadSample, TakesTheFirstRecordsOfEveryInputInLockStep) {
  tolp_test::TempDir dir;
  // More records than one read of the sampler takes at a time.
  const std::vector<Read> reads1 = mixed_case_reads(5000);
  const std::vector<Read> reads2 = mixed_case_reads(4500);
  for (const char* ending : {".fastq", ".fastq.gz", ".tolp", ".mem"}) {
    const std::string path1 = dir.path(std::string("r1") + ending);
    const std::string path2 = dir.path(std::string("r2") + ending);
    tolp_test::write_reads(path1, reads1);
    tolp_test::write_reads(path2, reads2);
    struct Case {
      size_t max_records;
      size_t expected;
    } cases[] = {{3, 3}, {4100, 4100}, {10000, 4500}, {0, 0}};
    for (const Case& c : cases) {
      const ReadSample sample = tolp_internal::read_sample({path1, path2}, c.max_records);
      ASSERT_EQ(sample.mates.size(), 2u) << ending;
      SCOPED_TRACE(std::string(ending) + ", at most " + std::to_string(c.max_records));
      EXPECT_EQ(sample.mates[0], upper_sequences(reads1, c.expected));
      EXPECT_EQ(sample.mates[1], upper_sequences(reads2, c.expected));
    }
    const ReadSample single = tolp_internal::read_sample({path1}, 7);
    ASSERT_EQ(single.mates.size(), 1u);
    EXPECT_EQ(single.mates[0], upper_sequences(reads1, 7)) << ending;
    tolp_test::clear_outputs({path1, path2});
  }
}

TEST(ReadSample, StopsBeforeAnInputWouldPassItsBaseBudget) {
  tolp_test::TempDir dir;
  // R1 of 100-base reads, R2 of 300: R2 reaches a 1,000-base budget after
  // three records, and the sample stays in step.
  const auto reads_of = [](size_t length) {
    std::vector<Read> reads;
    for (size_t i = 0; i < 10; ++i)
      reads.emplace_back("r" + std::to_string(i), std::string(length, 'A'),
                         std::string(length, 'I'));
    return reads;
  };
  const std::string path1 = dir.path("r1.fastq"), path2 = dir.path("r2.fastq");
  tolp_test::write_reads(path1, reads_of(100));
  tolp_test::write_reads(path2, reads_of(300));
  const ReadSample pair = tolp_internal::read_sample({path1, path2}, 100, 1000);
  EXPECT_EQ(pair.mates[0].size(), 3u);
  EXPECT_EQ(pair.mates[1].size(), 3u);
  EXPECT_EQ(tolp_internal::read_sample({path1}, 100, 1000).mates[0].size(), 10u);
  EXPECT_EQ(tolp_internal::read_sample({path2}, 100, 299).mates[0].size(), 0u);
  // Reads of varying length, read in calls sized by the bases left: the
  // sample ends at the same record whatever the calls were.
  std::vector<Read> varying;
  for (size_t i = 0; i < 400; ++i) {
    const size_t length = 50 + (i * 37) % 900;
    varying.emplace_back("v" + std::to_string(i), std::string(length, 'C'),
                         std::string(length, 'I'));
  }
  const std::string path3 = dir.path("varying.fastq");
  tolp_test::write_reads(path3, varying);
  for (const size_t budget : {size_t{0}, size_t{49}, size_t{5000}, size_t{60000}, size_t{1} << 30}) {
    size_t expected = 0, bases = 0;
    while (expected < varying.size() && bases + varying[expected].sequence.size() <= budget)
      bases += varying[expected++].sequence.size();
    EXPECT_EQ(tolp_internal::read_sample({path3}, 1000, budget).mates[0].size(), expected)
        << "budget " << budget;
  }
}

TEST(ReadSample, FailsAsTheEngineDoes) {
  tolp_test::TempDir dir;
  const std::string good = dir.path("good.fastq");
  tolp_test::write_reads(good, mixed_case_reads(10));
  const std::string bad = dir.path("bad.fastq");
  tolp_test::write_file(bad, "@r0\nACGT\n+\nIIII\nnot a record\n");
  EXPECT_THROW(tolp_internal::read_sample({good, dir.path("missing.fastq")}, 100),
               tolp_internal::OpenError);
  EXPECT_THROW(tolp_internal::read_sample({bad}, 100), tolp_internal::FormatError);
  // Even when no record is wanted, the inputs must open.
  EXPECT_THROW(tolp_internal::read_sample({dir.path("missing.fastq")}, 0),
               tolp_internal::OpenError);
}

// Runs `check` with standard input taken from `fd`, then restores it.
template <typename Check>
void with_stdin(int fd, Check&& check) {
  const int saved = ::dup(0);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::dup2(fd, 0), 0);
  check();
  ::dup2(saved, 0);
  ::close(saved);
}

TEST(CanReadTwice, OnlyFilesAndStoreKeys) {
  using tolp_internal::can_read_twice;
  tolp_test::TempDir dir;
  const std::string file = dir.path("reads.fastq");
  tolp_test::write_reads(file, mixed_case_reads(3));
  const std::string fifo = dir.path("reads.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = dir.path("link.fastq");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  EXPECT_TRUE(can_read_twice(file));
  EXPECT_TRUE(can_read_twice(link));
  EXPECT_TRUE(can_read_twice("sample.mem"));
  EXPECT_FALSE(can_read_twice(fifo));
  EXPECT_FALSE(can_read_twice(dir.path("missing.fastq")));
  EXPECT_FALSE(can_read_twice(dir.path("")));  // the folder itself
  EXPECT_FALSE(can_read_twice("/dev/null"));
  // Standard input is never read twice, whether a pipe or a file feeds it.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  with_stdin(pipe_ends[0], [&] {
    EXPECT_FALSE(can_read_twice("/dev/stdin"));
    EXPECT_FALSE(can_read_twice("/dev/fd/0"));
    EXPECT_FALSE(can_read_twice("-"));
  });
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  const int from_file = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(from_file, 0);
  with_stdin(from_file, [&] { EXPECT_FALSE(can_read_twice("/dev/stdin")); });
  ::close(from_file);
}

}  // namespace
