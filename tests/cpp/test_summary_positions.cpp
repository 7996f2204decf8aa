// Rows of the per-position tables for long reads: FastQC's groups, and
// counts that equal exact per-position counting summed over each group.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ops/adapter_content.h"
#include "ops/position_groups.h"
#include "ops/summary.h"
#include "ops/summary_detail.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::PositionSpan;

// A group of one position prints as the bare number and a wider one as first-last with both ends
// included, so one comparison of text checks both bounds: 10 to 14 gives "10-14".
std::string label_of(const PositionSpan& span) {
  return span.first == span.last ? std::to_string(span.first)
                                 : std::to_string(span.first) + "-" + std::to_string(span.last);
}

// The "#Base" column of fastqc_data.txt as FastQC 0.11.9 writes it for
// reads of each longest length: rows 10 and 11 (the first two groups after
// positions 1 to 9), the last row, and the number of rows. The lengths are
// those around every change of width FastQC made in a search from 75 to
// 200,000 bases, and a few beyond.
TEST(PositionGroups, FollowFastqcAtEveryLongestLength) {
  // The tenth and eleventh rows are read below at indices 9 and 10, and rows counts the nine
  // single positions too. For 140 the groups are 5 wide, so the 131 positions after the ninth make
  // 27 rows, and 27 + 9 = 36.
  struct Case {
    size_t longest;
    const char* tenth;
    const char* eleventh;
    const char* last;
    size_t rows;
  };
  // Pairs such as 139 and 140 stand on either side of a change of width: 139 still has groups of 2
  // and 74 rows, 140 has groups of 5 and 36 rows. Groups start at multiples of their width, so the
  // one from 10 can be cut short: at 660 the width is 20, yet the tenth row is 10-19 and the next
  // 20-39.
  const std::vector<Case> cases = {
      {75, "10", "11", "75", 75},
      {76, "10-11", "12-13", "76", 43},
      {77, "10-11", "12-13", "76-77", 43},
      {100, "10-11", "12-13", "100", 55},
      {101, "10-11", "12-13", "100-101", 55},
      {139, "10-11", "12-13", "138-139", 74},
      {140, "10-14", "15-19", "140", 36},
      {150, "10-14", "15-19", "150", 38},
      {334, "10-14", "15-19", "330-334", 74},
      {335, "10-19", "20-29", "330-335", 42},
      {400, "10-19", "20-29", "400", 49},
      {659, "10-19", "20-29", "650-659", 74},
      {660, "10-19", "20-39", "660", 43},
      {750, "10-19", "20-39", "740-750", 47},
      {1000, "10-19", "20-39", "1000", 60},
      {1001, "10-19", "20-39", "1000-1001", 60},
      {1309, "10-19", "20-39", "1300-1309", 75},
      {1310, "10-49", "50-99", "1300-1310", 36},
      {2000, "10-49", "50-99", "2000", 50},
      {3259, "10-49", "50-99", "3250-3259", 75},
      {3260, "10-99", "100-199", "3200-3260", 42},
      {5000, "10-99", "100-199", "5000", 60},
      {6509, "10-99", "100-199", "6500-6509", 75},
      {6510, "10-199", "200-399", "6400-6510", 42},
      {10000, "10-199", "200-399", "10000", 60},
      {13009, "10-199", "200-399", "13000-13009", 75},
      {13010, "10-499", "500-999", "13000-13010", 36},
      {32509, "10-499", "500-999", "32500-32509", 75},
      {32510, "10-999", "1000-1999", "32000-32510", 42},
      {65009, "10-999", "1000-1999", "65000-65009", 75},
      {65010, "10-1999", "2000-3999", "64000-65010", 42},
      {100000, "10-1999", "2000-3999", "100000", 60},
      {130009, "10-1999", "2000-3999", "130000-130009", 75},
      {130010, "10-4999", "5000-9999", "130000-130010", 36},
      {200000, "10-4999", "5000-9999", "200000", 50},
      {500000, "10-9999", "10000-19999", "500000", 60},
      {1000000, "10-19999", "20000-39999", "1000000", 60},
  };
  for (const Case& c : cases) {
    const std::vector<PositionSpan> groups = tolp_internal::fastqc_groups(c.longest);
    // A wrong count must end the test here, because the lines below index the first eleven rows
    // without checking the size.
    ASSERT_EQ(groups.size(), c.rows) << c.longest;
    for (size_t p = 1; p <= 9; ++p) EXPECT_EQ(label_of(groups[p - 1]), std::to_string(p));
    EXPECT_EQ(label_of(groups[9]), c.tenth) << c.longest;
    EXPECT_EQ(label_of(groups[10]), c.eleventh) << c.longest;
    EXPECT_EQ(label_of(groups.back()), c.last) << c.longest;
    // The groups tile positions 1 to the longest read.
    for (size_t g = 1; g < groups.size(); ++g)
      EXPECT_EQ(groups[g].first, groups[g - 1].last + 1) << c.longest << " " << g;
  }
  // A length of 0 gives no rows, and a longest read within the first nine positions gets only as
  // many rows as it has bases.
  EXPECT_TRUE(tolp_internal::fastqc_groups(0).empty());
  EXPECT_EQ(tolp_internal::fastqc_groups(3).size(), 3u);
}

// Up to and including kExactPositions the table has one row per position; one base more switches
// the whole table to FastQC's groups, not only the part beyond the bound.
TEST(PositionGroups, ExactUpToTheBoundAndFastqcBeyond) {
  using tolp_internal::kExactPositions;
  const auto exact = tolp_internal::position_groups(kExactPositions);
  ASSERT_EQ(exact.size(), kExactPositions);
  EXPECT_EQ(label_of(exact[499]), "500");
  const auto grouped = tolp_internal::position_groups(kExactPositions + 1);
  const auto fastqc = tolp_internal::fastqc_groups(kExactPositions + 1);
  ASSERT_EQ(grouped.size(), fastqc.size());
  for (size_t g = 0; g < grouped.size(); ++g) EXPECT_EQ(label_of(grouped[g]), label_of(fastqc[g]));
}

// While the longest read grows, the bins kept beyond the exact positions
// must nest inside the groups of every longer read that may come.
TEST(PositionGroups, BinsNestInsideTheGroupsOfEveryLongerRead) {
  std::vector<size_t> lengths = {1001, 1309, 1310, 3259, 3260, 6509, 6510, 13009, 13010, 32509,
                                 32510, 65009, 65010, 130009, 130010, 325009, 325010, 10000000};
  for (size_t a = 0; a < lengths.size(); ++a) {
    const size_t bin = tolp_internal::nesting_bin_width(lengths[a]);
    // A bin at least half as wide as the current group keeps the number of bins to about two per
    // row.
    EXPECT_GE(bin * 2, tolp_internal::fastqc_group_width(lengths[a])) << lengths[a];
    // The group width of every later length must be a multiple of the bin, or one bin would have
    // to be split between two groups. With the check above this pins the bin at 1001: groups are
    // 20 wide there and 50 wide at 1310, so the bin must divide both and be no less than 10, which
    // leaves 10.
    for (size_t b = a; b < lengths.size(); ++b)
      EXPECT_EQ(tolp_internal::fastqc_group_width(lengths[b]) % bin, 0u)
          << lengths[a] << " then " << lengths[b];
  }
  EXPECT_EQ(tolp_internal::nesting_bin_width(tolp_internal::kExactPositions), 1u);
}

// Exact counts of every position, kept the plain way, for reads of bases
// A, C, G, T and N in either case.
struct ExactCounts {
  static constexpr char kBases[] = "ACGNT";  // in byte order, as the rows are
  // Indexed by 0-based position and all of one length, that of the longest read added so far.
  std::vector<uint64_t> quality_sum, depth, n;
  // The inner index is the letter's place in kBases, so N is counted at 3 and T at 4.
  std::vector<std::array<uint64_t, 5>> bases;
  std::vector<std::array<uint64_t, tolp_internal::kMaxDetailScore + 1>> scores;
  // Per adapter, the 1-based position at which each read's k-mer first starts.
  std::vector<std::map<size_t, uint64_t>> first_starts =
      std::vector<std::map<size_t, uint64_t>>(tolp_internal::kAdapterKmers.size());

  // Counts one read base by base. The read needs a quality for each base, with a score from 0 to
  // kMaxDetailScore, and only letters that kBases has, because the results are used as indices
  // without a check.
  void add(const Read& read) {
    const size_t len = read.sequence.size();
    // Only a read longer than all before it grows the tables. Resizing keeps the counts already
    // there and starts new positions at zero, so reads may come in any order.
    if (depth.size() < len) {
      for (auto* v : {&quality_sum, &depth, &n}) v->resize(len, 0);
      bases.resize(len, {});
      scores.resize(len, {});
    }
    // Case is folded in a copy, so that a and A share one count and a k-mer is also found in
    // lower-case bases.
    std::string upper = read.sequence;
    for (size_t j = 0; j < len; ++j) {
      upper[j] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[j])));
      const int score = read.quality[j] - 33;
      quality_sum[j] += score;
      ++depth[j];
      ++scores[j][score];
      ++bases[j][std::string(kBases).find(upper[j])];
      if (upper[j] == 'N') ++n[j];
    }
    for (size_t a = 0; a < first_starts.size(); ++a) {
      // The search gives the leftmost start only, so a read counts at most once per adapter
      // however often the k-mer recurs. The + 1 below turns the index into a 1-based position, as
      // in the spans.
      const size_t at = upper.find(tolp_internal::kAdapterKmers[a].kmer);
      if (at != std::string::npos) ++first_starts[a][at + 1];
    }
  }
};

// Reads of many lengths, short and long, in an order where the longest
// read comes neither first nor last; some carry adapters.
std::vector<Read> mixed_reads() {
  // A fixed seed and plain remainders of the engine's output give the same reads on every run and
  // with every standard library, which the standard distributions do not promise.
  std::mt19937 random(21);
  // The longest read, 13010, is named again in the thread-count test, so the two must change
  // together.
  const size_t lengths[] = {1,    12,   150, 999,  1000, 1001, 2500, 1309, 7001,
                            1310, 5,    333, 3260, 40,   13010, 800, 6510, 1000};
  std::vector<Read> reads;
  for (size_t i = 0; i < std::size(lengths); ++i) {
    const size_t len = lengths[i];
    std::string sequence(len, 'A'), quality(len, 'I');
    for (size_t j = 0; j < len; ++j) {
      sequence[j] = "ACGTNacgt"[random() % 9];
      // Codes 33 to 74, which are scores 0 to 41 at offset 33.
      quality[j] = static_cast<char>(33 + random() % 42);
    }
    // Read i carries adapter i % 3, and the grouped test deals reads to its parts by i % 3 as
    // well, so each part is planted with a single adapter.
    const std::string adapter = tolp_internal::kAdapterKmers[i % 3].kmer;
    // Overwriting keeps the read's length, so the qualities still fit. Asking for more than twice
    // the adapter's length keeps the divisor below above zero and leaves the shortest reads
    // without an adapter.
    if (len > 2 * adapter.size())
      sequence.replace(random() % (len - adapter.size()), adapter.size(), adapter);
    reads.emplace_back("r" + std::to_string(i), sequence, quality);
  }
  return reads;
}

template <class Row>
void expect_spans(const std::vector<Row>& rows, size_t r, const PositionSpan& span) {
  EXPECT_EQ(rows[r].position, static_cast<int>(span.first)) << r;
  EXPECT_EQ(rows[r].position_end, static_cast<int>(span.last)) << r;
}

// Doubles are compared exactly, so the rows have to come from dividing the same integer totals
// once, as done here; averaging the means of single positions could differ in the last digits.
TEST(SummaryPositions, GroupedRowsEqualExactCountsSummedOverEachGroup) {
  const std::vector<Read> reads = mixed_reads();
  ExactCounts exact;
  for (const Read& read : reads) exact.add(read);
  const size_t longest = exact.depth.size();
  const std::vector<PositionSpan> groups = tolp_internal::position_groups(longest);
  // Shows that grouping is in use: 13010 bases give 36 rows instead of 13010.
  ASSERT_LT(groups.size(), 100u);

  // Three parts that see their reads in input order, shortest first and
  // longest first, so that each merges its bins at its own times; then
  // combined.
  std::vector<Read> orders[3];
  for (size_t i = 0; i < reads.size(); ++i) orders[i % 3].push_back(reads[i]);
  const auto shorter = [](const Read& a, const Read& b) {
    return a.sequence.size() < b.sequence.size();
  };
  std::sort(orders[1].begin(), orders[1].end(), shorter);
  // Sorting through reverse iterators with the same comparison puts the longest read first.
  std::sort(orders[2].rbegin(), orders[2].rend(), shorter);
  tolp_internal::Accum summary_parts[3];
  tolp_internal::DetailAccum detail_parts[3];
  tolp_internal::AdapterAccum adapter_parts[3];
  for (size_t part = 0; part < 3; ++part) {
    for (const Read& read : orders[part]) {
      summary_parts[part].add_read(read, 33);
      detail_parts[part].add_read(read, 33);
      adapter_parts[part].add_read(read.sequence);
    }
  }
  tolp_internal::Accum summary;
  tolp_internal::DetailAccum detail;
  tolp_internal::AdapterAccum adapters;
  // Part 2 holds the read of 13010 bases and goes first; the parts whose longest reads have 3260
  // and 6510 bases are then added to it, so counts kept at different bin widths must be brought
  // together.
  for (int part : {2, 0, 1}) {
    summary.add(summary_parts[part]);
    detail.add(detail_parts[part]);
    adapters.add(adapter_parts[part]);
  }
  ASSERT_EQ(summary.total_sequences, reads.size());
  ASSERT_EQ(adapters.reads, reads.size());

  const tolp_internal::EndTables tables = tolp_internal::end_tables(summary);
  const std::vector<tolp_internal::DetailRow> quantiles = tolp_internal::detail_rows(detail);
  const std::vector<tolp_internal::AdapterContentRow> adapter_rows =
      tolp_internal::adapter_content_rows(adapters);
  ASSERT_EQ(tables.per_base_quality.size(), groups.size());
  ASSERT_EQ(quantiles.size(), groups.size());
  // The adapters of one group lie side by side, which the index g * started.size() + a below
  // relies on.
  ASSERT_EQ(adapter_rows.size(), groups.size() * tolp_internal::kAdapterKmers.size());
  size_t content_row = 0;
  // Running totals, not reset between groups: the content at a group covers each read whose k-mer
  // starts there or earlier.
  std::vector<uint64_t> started(tolp_internal::kAdapterKmers.size(), 0);
  for (size_t g = 0; g < groups.size(); ++g) {
    const PositionSpan& span = groups[g];
    uint64_t quality_sum = 0, depth = 0, n = 0;
    std::array<uint64_t, 5> bases{};
    std::array<uint64_t, tolp_internal::kMaxDetailScore + 1> scores{};
    // Spans are 1-based and inclusive while the tables are 0-based, so 10-499 takes j from 9 to
    // 498.
    for (size_t j = span.first - 1; j < span.last; ++j) {
      quality_sum += exact.quality_sum[j];
      depth += exact.depth[j];
      n += exact.n[j];
      for (size_t b = 0; b < 5; ++b) bases[b] += exact.bases[j][b];
      for (size_t s = 0; s < scores.size(); ++s) scores[s] += exact.scores[j][s];
    }
    expect_spans(tables.per_base_quality, g, span);
    // The longest read has a base in every group, so depth is at least 1 and the divisions below
    // are defined.
    EXPECT_EQ(tables.per_base_quality[g].n, depth) << g;
    EXPECT_EQ(*tables.per_base_quality[g].mean_q,
              static_cast<double>(quality_sum) / static_cast<double>(depth)) << g;
    for (size_t b = 0; b < 5; ++b) {
      // A base that does not occur in a group has no row, so content_row moves only when a row is
      // expected and cannot be worked out from g.
      if (bases[b] == 0) continue;
      ASSERT_LT(content_row, tables.per_base_content.size());
      const tolp_internal::ContentRow& row = tables.per_base_content[content_row++];
      EXPECT_EQ(row.base, ExactCounts::kBases[b]) << g;
      EXPECT_EQ(row.count, bases[b]) << g;
      EXPECT_EQ(row.fraction, static_cast<double>(bases[b]) / static_cast<double>(depth)) << g;
      EXPECT_EQ(row.position_end, static_cast<int>(span.last)) << g;
    }
    // The median is the lowest score that half of the group's bases reach.
    uint64_t below = 0;
    // With scores 10, 20, 30 and 40 once each, depth is 4: below is 1 at score 10 and 2 at score
    // 20, where 2 * 2 is no longer less than 4, so the median is 20. The scores add up to depth,
    // so the loop ends inside the array.
    int median = 0;
    while ((below += scores[median]) * 2 < depth) ++median;
    expect_spans(quantiles, g, span);
    EXPECT_EQ(quantiles[g].q50, median) << g;
    EXPECT_EQ(quantiles[g].n_fraction, static_cast<double>(n) / static_cast<double>(depth)) << g;
    for (size_t a = 0; a < started.size(); ++a) {
      for (const auto& [position, count] : exact.first_starts[a])
        if (position >= span.first && position <= span.last) started[a] += count;
      const tolp_internal::AdapterContentRow& row = adapter_rows[g * started.size() + a];
      EXPECT_EQ(row.position_end, static_cast<int>(span.last)) << g;
      // Divided by the number of all reads and not by the group's depth, so reads too short to
      // reach the group still count.
      EXPECT_EQ(row.fraction, static_cast<double>(started[a]) / reads.size()) << g << " " << a;
    }
  }
  // Each content row was matched, so the table has no extra row for an absent base.
  EXPECT_EQ(content_row, tables.per_base_content.size());
  // Without an adapter found somewhere, the fractions above would only compare zeros.
  EXPECT_GT(started[0] + started[1] + started[2], 0u);
}

TEST(SummaryPositions, LongReadsGiveTheSameGroupsAtEveryThreadCount) {
  tolp_test::TempDir dir;
  const std::string path = dir.path("long.fastq");
  tolp_test::write_file(path, tolp_test::fastq_text(mixed_reads()));
  // The two runs differ only in the last argument, the thread count.
  const auto one = run_tolp_summary({path}, true, 10, 0.1, 1);
  const auto four = run_tolp_summary({path}, true, 10, 0.1, 4);
  const auto& a = one.ends[0];
  const auto& b = four.ends[0];
  ASSERT_EQ(a.per_base_quality.size(), tolp_internal::position_groups(13010).size());
  ASSERT_EQ(a.per_base_quality.size(), b.per_base_quality.size());
  for (size_t r = 0; r < a.per_base_quality.size(); ++r) {
    EXPECT_EQ(a.per_base_quality[r].position_end, b.per_base_quality[r].position_end);
    // How the reads were shared among threads must not leave even a rounding difference in the
    // mean.
    EXPECT_EQ(a.per_base_quality[r].mean_q, b.per_base_quality[r].mean_q);
    EXPECT_EQ(a.per_base_quality[r].n, b.per_base_quality[r].n);
  }
  ASSERT_EQ(a.per_base_content.size(), b.per_base_content.size());
  for (size_t r = 0; r < a.per_base_content.size(); ++r)
    EXPECT_EQ(a.per_base_content[r].count, b.per_base_content[r].count) << r;
  // Holds here, where rows cover several positions; the next test expects the opposite for a table
  // of single positions.
  EXPECT_TRUE(tolp_internal::spans_positions(a.per_base_quality));
}

TEST(SummaryPositions, ReadsUpToTheBoundKeepOneRowPerPosition) {
  tolp_internal::Accum accum;
  // One read of exactly the bound's length, the longest that is still reported position by
  // position.
  accum.add_read(Read("r", std::string(tolp_internal::kExactPositions, 'A'),
                      std::string(tolp_internal::kExactPositions, 'I')),
                 33);
  const auto tables = tolp_internal::end_tables(accum);
  ASSERT_EQ(tables.per_base_quality.size(), tolp_internal::kExactPositions);
  EXPECT_FALSE(tolp_internal::spans_positions(tables.per_base_quality));
  EXPECT_EQ(tables.per_base_quality.back().position_end,
            static_cast<int>(tolp_internal::kExactPositions));
}

}  // namespace
