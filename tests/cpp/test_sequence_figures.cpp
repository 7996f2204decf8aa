// Duplication levels, over-represented sequences and adapter content: the
// accumulators on small hand-made reads, and the detail pass that runs
// them at several thread counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "core/sequence.h"
#include "ops/adapter_content.h"
#include "ops/duplication.h"
#include "ops/known_sequences.h"
#include "ops/overrepresented.h"
#include "ops/sequence_table.h"
#include "ops/summary_detail.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using namespace tolp_internal;

const std::string kTruSeq = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";

TEST(SequenceTable, KeepsEachDistinctSequenceOnceThroughGrowth) {
  SequenceTable table;
  EXPECT_EQ(table.find("ACGT", sequence_hash("ACGT")), SequenceTable::kAbsent);
  // Enough entries to grow the slots several times; prefixes of one
  // another and sequences differing in one byte must stay apart.
  std::vector<std::string> sequences;
  for (int i = 0; i < 5000; ++i) sequences.push_back(std::string(i % 7, 'A') + std::to_string(i));
  sequences.push_back("");
  for (int round = 0; round < 3; ++round)
    for (const std::string& s : sequences) ++table.count(table.insert(s, sequence_hash(s)));
  ASSERT_EQ(table.size(), sequences.size());
  for (size_t i = 0; i < sequences.size(); ++i) {
    const size_t entry = table.find(sequences[i], sequence_hash(sequences[i]));
    ASSERT_EQ(entry, i) << sequences[i];
    EXPECT_EQ(table.sequence(entry), sequences[i]);
    EXPECT_EQ(table.count(entry), 3u);
  }
  EXPECT_EQ(table.find("A5000", sequence_hash("A5000")), SequenceTable::kAbsent);
}

TEST(SequenceTable, HashDependsOnEveryByteAndTheLength) {
  const std::string base = "ACGTACGTACGTACGTACG";
  for (size_t j = 0; j < base.size(); ++j) {
    std::string changed = base;
    changed[j] = 'N';
    EXPECT_NE(sequence_hash(changed), sequence_hash(base)) << j;
  }
  EXPECT_NE(sequence_hash(std::string_view("AAAAAAAA", 8)), sequence_hash("AAAAAAAAA"));
  EXPECT_NE(sequence_hash(std::string_view("A\0", 2)), sequence_hash("A"));
}

TEST(Duplication, LongReadsAreCountedByTheirFirstFiftyBases) {
  struct Case {
    size_t length;
    size_t key_length;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {50, 50}, {75, 75}, {76, 50}, {300, 50}}) {
    const std::string sequence(c.length, 'C');
    EXPECT_EQ(duplication_key(sequence).size(), c.key_length) << c.length;
  }
  // Two 100-base reads that differ after base 50 count as one sequence.
  DuplicationCounter counter;
  DuplicationPart part;
  const std::string a = std::string(50, 'A') + std::string(50, 'C');
  const std::string b = std::string(50, 'A') + std::string(50, 'G');
  counter.count(part, a, 0);
  counter.count(part, b, 1);
  const CountedSequences counted = counter.finish();
  ASSERT_EQ(counted.sequences.size(), 1u);
  EXPECT_EQ(counted.sequences.count(0), 2u);
}

CountedSequences count_reads(const std::vector<std::string>& reads, uint64_t limit) {
  DuplicationCounter counter(limit);
  DuplicationPart part;
  for (size_t i = 0; i < reads.size(); ++i) counter.count(part, reads[i], i);
  return counter.finish();
}

std::map<std::string, uint64_t> counts_of(const CountedSequences& counted) {
  std::map<std::string, uint64_t> counts;
  for (size_t e = 0; e < counted.sequences.size(); ++e)
    counts[std::string(counted.sequences.sequence(e))] = counted.sequences.count(e);
  return counts;
}

TEST(Duplication, LevelsOfFullyTrackedReadsAreExact) {
  struct Case {
    std::vector<std::string> reads;
    std::map<std::string, std::pair<double, double>> levels;  // level: distinct %, reads %
    double remaining;
  };
  const std::vector<Case> cases = {
      {{"A", "B", "C"}, {{"1", {100, 100}}}, 100},
      {{"A", "A", "A", "B", "B", "C"},
       {{"1", {100.0 / 3, 100.0 / 6}}, {"2", {100.0 / 3, 200.0 / 6}}, {"3", {100.0 / 3, 50}}},
       50},
      // Levels from ten on share the bins FastQC draws.
      {std::vector<std::string>(10, "X"), {{">10", {100, 100}}}, 10},
      {std::vector<std::string>(49, "X"), {{">10", {100, 100}}}, 100.0 / 49},
  };
  for (const Case& c : cases) {
    const DuplicationFigures figures = duplication_figures(count_reads(c.reads, kTrackedReads));
    ASSERT_EQ(figures.rows.size(), 16u);
    EXPECT_EQ(figures.tracked_reads, c.reads.size());
    for (const DuplicationRow& row : figures.rows) {
      const auto expected = c.levels.count(row.level) ? c.levels.at(row.level)
                                                      : std::pair<double, double>{0, 0};
      EXPECT_NEAR(row.distinct_percent, expected.first, 1e-9) << row.level;
      EXPECT_NEAR(row.reads_percent, expected.second, 1e-9) << row.level;
    }
    ASSERT_TRUE(figures.remaining_percent.has_value());
    EXPECT_NEAR(*figures.remaining_percent, c.remaining, 1e-9);
  }
  EXPECT_TRUE(duplication_figures(count_reads({}, 10)).rows.empty());
  EXPECT_FALSE(duplication_figures(count_reads({}, 10)).remaining_percent.has_value());
}

TEST(Duplication, OnlySequencesOfTrackedReadsAreCountedWhateverTheOrder) {
  // With two tracked reads, Z (read 2) is never counted; X is counted
  // again at read 3, whether that read comes before or after the tracked
  // ones have all been seen.
  const std::vector<std::string> reads = {"X", "Y", "Z", "X"};
  const std::map<std::string, uint64_t> expected = {{"X", 2}, {"Y", 1}};
  for (const std::vector<size_t>& order :
       std::vector<std::vector<size_t>>{{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}}) {
    DuplicationCounter counter(2);
    DuplicationPart first, second;
    for (size_t k = 0; k < order.size(); ++k)
      counter.count(k % 2 ? second : first, reads[order[k]], order[k]);
    const CountedSequences counted = counter.finish();
    EXPECT_EQ(counts_of(counted), expected);
    EXPECT_EQ(counted.tracked_reads, 2u);
    EXPECT_EQ(counted.reads, 4u);
  }
  // A left-out read still takes its read number's place among the tracked.
  DuplicationCounter counter(2);
  DuplicationPart part;
  counter.count(part, std::nullopt, 0);
  counter.count(part, "Y", 1);
  counter.count(part, "X", 2);
  const CountedSequences counted = counter.finish();
  EXPECT_EQ(counts_of(counted), (std::map<std::string, uint64_t>{{"Y", 1}}));
  EXPECT_EQ(counted.tracked_reads, 1u);
  EXPECT_EQ(counted.reads, 2u);
}

TEST(Duplication, UntrackedReadsAreEstimatedFromTheChanceOfMissingThem) {
  // Two of four reads tracked: X occurs twice in all, Y once. A sequence
  // seen once escapes the first two reads with chance 3/4 * 2/3 = 1/2, so
  // one observed stands for two; one seen twice escapes with 2/4 * 1/3.
  CountedSequences counted = count_reads({"X", "Y", "Z", "X"}, 2);
  const DuplicationFigures figures = duplication_figures(counted);
  const double level1 = 2.0, level2 = 1.0 / (1.0 - 1.0 / 6.0);
  const double distinct = level1 + level2, reads = level1 + 2 * level2;
  EXPECT_NEAR(figures.rows[0].distinct_percent, 100 * level1 / distinct, 1e-9);
  EXPECT_NEAR(figures.rows[0].reads_percent, 100 * level1 / reads, 1e-9);
  EXPECT_NEAR(figures.rows[1].distinct_percent, 100 * level2 / distinct, 1e-9);
  EXPECT_NEAR(*figures.remaining_percent, 100 * distinct / reads, 1e-9);
  EXPECT_EQ(figures.distinct_sequences, 2u);
}

TEST(Duplication, ThreadsCountingAtOnceGiveTheSerialCounts) {
  // Read numbers dealt round-robin to four threads, so later reads are
  // met before the tracked ones are all in.
  std::vector<std::string> reads;
  for (int i = 0; i < 20000; ++i) reads.push_back("S" + std::to_string((i * 7919) % (1 + i % 300)));
  const auto serial = counts_of(count_reads(reads, 3000));
  for (int round = 0; round < 3; ++round) {
    DuplicationCounter counter(3000);
    std::vector<DuplicationPart> parts(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < parts.size(); ++t) {
      threads.emplace_back([&, t] {
        for (size_t i = t; i < reads.size(); i += parts.size())
          counter.count(parts[t], reads[reads.size() - 1 - i], reads.size() - 1 - i);
      });
    }
    for (std::thread& thread : threads) thread.join();
    const CountedSequences counted = counter.finish();
    EXPECT_EQ(counts_of(counted), serial);
    EXPECT_EQ(counted.reads, reads.size());
  }
}

TEST(Overrepresented, SequencesAboveAThousandthAreListedWithTheirSource) {
  // 2000 reads: the TruSeq adapter 5 times (0.25 %), its reverse
  // complement 3 times, a poly-A tail 3 times, an unknown sequence 3
  // times, and one twice (exactly 0.1 %, not more).
  const std::string unknown = "CATCATCATGGGTTTAAACCCGATTA";
  const std::string reverse = tolp::reverse_complement(kTruSeq);
  std::vector<std::string> reads;
  for (int i = 0; i < 5; ++i) reads.push_back(kTruSeq);
  for (int i = 0; i < 3; ++i) reads.push_back(reverse);
  for (int i = 0; i < 3; ++i) reads.push_back(std::string(30, 'A'));
  for (int i = 0; i < 3; ++i) reads.push_back(unknown);
  for (int i = 0; i < 2; ++i) reads.push_back("TTGACCA");
  while (reads.size() < 2000) reads.push_back("R" + std::to_string(reads.size()));
  const auto rows = overrepresented_rows(count_reads(reads, kTrackedReads));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].sequence, kTruSeq);
  EXPECT_EQ(rows[0].count, 5u);
  EXPECT_DOUBLE_EQ(rows[0].percent, 0.25);
  // FastQC names the oligo whose reverse complement this is.
  EXPECT_EQ(rows[0].source, "Illumina Multiplexing PCR Primer 2.01 (100% over 34bp)");
  // Equal counts are ordered by sequence.
  EXPECT_EQ(rows[1].sequence, std::string(30, 'A'));
  EXPECT_EQ(rows[1].source, "Poly-A (100% over 30bp)");
  EXPECT_EQ(rows[2].sequence, unknown);
  EXPECT_EQ(rows[2].source, "");
  EXPECT_EQ(rows[3].sequence, reverse);
  EXPECT_EQ(rows[3].source, "Illumina Multiplexing PCR Primer 2.01 (100% over 34bp)");
}

TEST(Overrepresented, PossibleSourceNeedsALongEnoughSharedStretch) {
  struct Case {
    std::string sequence;
    std::string source;
  };
  // The first 50 bases of the P5 PCR primer, and a copy with base j changed.
  const std::string primer = "AATGATACGGCGACCACCGAGATCTACACTCTTTCCCTACACGACGCTCT";
  const auto changed = [&primer](std::vector<size_t> positions) {
    std::string s = primer;
    for (size_t j : positions) s[j] = s[j] == 'A' ? 'C' : 'A';
    return s;
  };
  const std::string name = "Illumina Single End PCR Primer 1";
  // Each answer is FastQC 0.11.9's for the same read.
  const std::vector<Case> cases = {
      {"", ""},
      {primer, name + " (100% over 50bp)"},
      {tolp::reverse_complement(primer), name + " (100% over 50bp)"},
      // One mismatch stays inside the stretch, also at either end.
      {changed({25}), name + " (98% over 50bp)"},
      {changed({0}), name + " (98% over 50bp)"},
      {changed({49}), name + " (97% over 49bp)"},
      // A second mismatch ends the stretch; the longest piece counts.
      {changed({15, 35}), name + " (97% over 35bp)"},
      {changed({10, 25, 40}), name + " (96% over 25bp)"},
      {changed({5, 10}), name + " (100% over 39bp)"},
      {changed({20, 21}), name + " (100% over 28bp)"},
      {changed({24, 26}), name + " (96% over 26bp)"},
      // Reads under 20 bases must lie inside the oligo; 20 bases name
      // nothing, 21 are a stretch.
      {primer.substr(10, 19), name + " (100% over 19bp)"},
      {primer.substr(10, 20), ""},
      {primer.substr(10, 21), name + " (100% over 21bp)"},
      // Letters of either case.
      {"gatcggaagagcgtcg", name + " (100% over 16bp)"},
      // FastQC's names win ties with our own entries.
      {"TGGAATTCTCGGGTGCCAAGG", "Illumina Small RNA Adapter 2 (100% over 21bp)"},
      // Beyond FastQC: Nextera adapters and runs of A or G.
      {"CTGTCTCTTATACACATCTCCGAGCCC", "Nextera Adapter, Read 1 (100% over 27bp)"},
      {std::string(40, 'C'), "Poly-G (100% over 40bp)"},
      {"ACGTTGCAACGTTGCAACGTTGCA", ""},
      // A GBS adapter dimer: barcode, cut site, common adapter.
      {"TGCAGAGATCGGAAGAGCGGTTCAGCAGGAATGCCGAGACCGATCTCGTAT",
       "Illumina Paired End PCR Primer 2 (100% over 46bp)"},
  };
  for (const Case& c : cases) EXPECT_EQ(possible_source(c.sequence), c.source) << c.sequence;
}

// "adapter@position=fraction" for rows with a nonzero fraction.
std::vector<std::string> nonzero_rows(const AdapterAccum& accum) {
  std::vector<std::string> text;
  for (const AdapterContentRow& row : adapter_content_rows(accum)) {
    if (row.fraction == 0) continue;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s@%d=%.2f", row.adapter, row.position, row.fraction);
    text.push_back(buffer);
  }
  return text;
}

TEST(AdapterContent, CountsEachReadFromWhereItsFirstKmerStarts) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {{"CC" "AGATCGGAAGAG"},
       {"Illumina Universal Adapter@3=1.00", "Illumina Universal Adapter@4=1.00"}},
      // A second occurrence adds nothing; lower case counts; the other
      // read brings the share to a half.
      {{"agatcggaagagAGATCGGAAGAG", "C"},
       {"Illumina Universal Adapter@1=0.50", "Illumina Universal Adapter@2=0.50"}},
      // An N inside the k-mer breaks it.
      {{"AGATCGNAAGAGCC"}, {}},
      {{"TTCTGTCTCTTATA", "GGAATTCTCGG"}, {"Nextera Transposase Sequence@3=0.50", "Nextera Transposase Sequence@4=0.50"}},
      {{"AAAAAAAAAAAAA"}, {"Poly-A@1=1.00", "Poly-A@2=1.00"}},
  };
  for (const Case& c : cases) {
    AdapterAccum accum;
    for (const std::string& read : c.reads) accum.add_read(read);
    std::vector<std::string> rows = nonzero_rows(accum);
    // Keep only the first two rows of each adapter: the rest repeat.
    std::map<std::string, int> seen;
    std::vector<std::string> leading;
    for (const std::string& row : rows)
      if (++seen[row.substr(0, row.find('@'))] <= 2) leading.push_back(row);
    EXPECT_EQ(leading, c.rows) << c.reads[0];
  }
}

TEST(AdapterContent, RowsCoverEveryPositionAndPartsAddUp) {
  AdapterAccum first, second, all;
  const std::vector<std::string> reads = {"GGGGGGGGGGGGGGG", "CCCCAGATCGGAAGAGTT", "ACGT",
                                          "TGGAATTCTCGGAA"};
  for (size_t i = 0; i < reads.size(); ++i) {
    (i % 2 ? first : second).add_read(reads[i]);
    all.add_read(reads[i]);
  }
  AdapterAccum combined;
  combined.add(first);
  combined.add(second);
  const auto rows = adapter_content_rows(combined);
  ASSERT_EQ(rows.size(), 18u * kAdapterKmers.size());
  EXPECT_EQ(nonzero_rows(combined), nonzero_rows(all));
  EXPECT_EQ(rows.back().position, 18);
  // At the last position: universal 1/4, small RNA 3' 1/4, poly-G 1/4.
  for (const AdapterContentRow& row : rows) {
    if (row.position != 18) continue;
    const std::string name = row.adapter;
    const double expected = name == "Illumina Universal Adapter" ||
                                    name == "Illumina Small RNA 3' Adapter" || name == "Poly-G"
                                ? 0.25
                                : 0;
    EXPECT_DOUBLE_EQ(row.fraction, expected) << name;
  }
  EXPECT_TRUE(adapter_content_rows(AdapterAccum()).empty());
}

std::string write_reads(const tolp_test::TempDir& dir, const std::string& name,
                        const std::vector<Read>& reads) {
  const std::string path = dir.path(name);
  tolp_test::write_file(path, tolp_test::fastq_text(reads));
  return path;
}

// More reads than are tracked, with duplicates at many levels, adapters
// at varying places, and some reads left out (empty ones).
std::vector<Read> duplicated_reads(size_t n, int seed) {
  std::vector<Read> reads;
  for (size_t i = 0; i < n; ++i) {
    std::string sequence = "ACGT" + std::to_string((i * 2654435761u + seed) % (1 + i % 997));
    if (i % 13 == 0) sequence += kTruSeq.substr(0, 14 + i % 20);
    if (i % 101 == 0) sequence = std::string(90, 'G') + std::to_string(i);
    if (i % 5000 == 7) sequence.clear();
    std::string quality(sequence.size(), 'I');
    reads.emplace_back("r" + std::to_string(i), sequence, quality);
  }
  return reads;
}

std::string figures_text(const SequenceFigures& figures) {
  std::string text = std::to_string(figures.duplication.tracked_reads) + " " +
                     std::to_string(figures.duplication.distinct_sequences) + " ";
  char buffer[64];
  for (const DuplicationRow& row : figures.duplication.rows) {
    std::snprintf(buffer, sizeof buffer, "%s:%.17g/%.17g ", row.level, row.distinct_percent,
                  row.reads_percent);
    text += buffer;
  }
  if (figures.duplication.remaining_percent) text += std::to_string(*figures.duplication.remaining_percent);
  for (const OverrepresentedRow& row : figures.overrepresented)
    text += " " + row.sequence + "=" + std::to_string(row.count) + "(" + row.source + ")";
  for (const AdapterContentRow& row : figures.adapter_content) {
    std::snprintf(buffer, sizeof buffer, " %d%.3s%.17g", row.position, row.adapter, row.fraction);
    text += buffer;
  }
  return text;
}

TEST(SummaryDetailSequences, RunsGiveTheSameFiguresAtEveryThreadCount) {
  tolp_test::TempDir dir;
  const auto r1_reads = duplicated_reads(kTrackedReads + 20000, 1);
  const auto r2_reads = duplicated_reads(kTrackedReads + 20000, 5);
  const auto r1 = write_reads(dir, "r1.fastq", r1_reads);
  const auto r2 = write_reads(dir, "r2.fastq", r2_reads);
  const auto serial = run_tolp_summary_detail_sequences({r1, r2}, true, 0, 1);
  ASSERT_EQ(serial.sequences.size(), 2u);
  const SequenceFigures& first = serial.sequences[0];
  // Left-out reads are in neither count.
  EXPECT_EQ(first.duplication.tracked_reads, kTrackedReads - kTrackedReads / 5000);
  // Reads longer than 75 bases are over-represented by their first 50.
  const auto poly_g = std::find_if(
      first.overrepresented.begin(), first.overrepresented.end(),
      [](const OverrepresentedRow& row) { return row.sequence == std::string(50, 'G'); });
  ASSERT_NE(poly_g, first.overrepresented.end());
  EXPECT_EQ(poly_g->source, "Poly-G (100% over 50bp)");
  EXPECT_FALSE(first.adapter_content.empty());
  // The quality tables are those of the pass without sequence figures.
  const auto plain = run_tolp_summary_detail({r1, r2}, true, 0, 4);
  EXPECT_TRUE(plain.sequences.empty());
  for (int threads : {4, 2}) {
    const auto parallel = run_tolp_summary_detail_sequences({r1, r2}, true, 0, threads);
    ASSERT_EQ(parallel.sequences.size(), 2u);
    for (size_t e = 0; e < 2; ++e) {
      EXPECT_EQ(figures_text(parallel.sequences[e]), figures_text(serial.sequences[e]))
          << threads;
      ASSERT_EQ(parallel.ends[e].size(), plain.ends[e].size());
      for (size_t j = 0; j < plain.ends[e].size(); ++j)
        EXPECT_EQ(parallel.ends[e][j].q50, plain.ends[e][j].q50);
    }
  }
  // Fewer reads than are tracked: every read is tracked and nothing is
  // estimated
  const auto limited = run_tolp_summary_detail_sequences({r1}, true, 1000, 4);
  ASSERT_EQ(limited.sequences.size(), 1u);
  // (read 7 is left out).
  EXPECT_EQ(limited.sequences[0].duplication.tracked_reads, 999u);
  const auto empty = run_tolp_summary_detail_sequences({write_reads(dir, "e.fastq", {})}, true,
                                                        0, 2);
  EXPECT_TRUE(empty.sequences[0].duplication.rows.empty());
  EXPECT_TRUE(empty.sequences[0].overrepresented.empty());
  EXPECT_TRUE(empty.sequences[0].adapter_content.empty());
}

}  // namespace
