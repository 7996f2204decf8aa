// The measures that follow FastQC's rules to the bin: duplication levels
// at their bounds, reads by mean quality, GC content spread over
// percentages, and quality per tile; each expected figure is what FastQC
// 0.11.9 gives for the same reads.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "ops/duplication.h"
#include "ops/per_sequence_gc.h"
#include "ops/per_sequence_quality.h"
#include "ops/per_tile_quality.h"
#include "ops/summary_detail.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using namespace tolp_internal;

TEST(DuplicationLevels, CopiesAtEachBoundLandInFastqcsBin) {
  struct Case {
    uint64_t copies;
    std::string level;
  };
  const std::vector<Case> cases = {
      {1, "1"},       {9, "9"},       {10, ">10"},    {11, ">10"},    {49, ">10"},
      {50, ">10"},    {51, ">50"},    {100, ">50"},   {101, ">100"},  {500, ">100"},
      {501, ">500"},  {1000, ">500"}, {1001, ">1k"},  {5000, ">1k"},  {5001, ">5k"},
      {10000, ">5k"}, {10001, ">10k"}};
  for (const Case& c : cases) {
    DuplicationCounter counter;
    DuplicationPart part;
    for (uint64_t i = 0; i < c.copies; ++i) counter.count(part, "ACGTACGT", i);
    const DuplicationFigures figures = duplication_figures(counter.finish());
    for (const DuplicationRow& row : figures.rows)
      EXPECT_EQ(row.distinct_percent, row.level == c.level ? 100 : 0)
          << c.copies << " copies, level " << row.level;
  }
}

TEST(PerSequenceQuality, MeansAreRoundedDown) {
  // Scores as Phred+33 bytes: means 29.75, 30, 30.25, 30.5, 30.5 and 20.
  SequenceQualityAccum accum;
  for (const char* quality : {">???", "????", "???@", "??@@", "#III", "5555"})
    accum.add_read(quality, 33);
  const std::vector<SequenceQualityRow> rows = per_sequence_quality_rows(accum);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].quality, 20);
  EXPECT_EQ(rows[0].count, 1u);
  EXPECT_EQ(rows[1].quality, 29);
  EXPECT_EQ(rows[1].count, 1u);
  EXPECT_EQ(rows[2].quality, 30);
  EXPECT_EQ(rows[2].count, 4u);
  EXPECT_TRUE(per_sequence_quality_rows(SequenceQualityAccum()).empty());
}

TEST(PerSequenceGc, ReadsAreCountedByFastqcsLengths) {
  const std::vector<std::pair<size_t, size_t>> cases = {
      {1, 1},       {99, 99},     {100, 100},    {199, 100},     {250, 200},
      {999, 900},   {1000, 1000}, {1999, 1000},  {2500, 2000},   {15500, 15000}};
  for (const auto& [length, counted] : cases) EXPECT_EQ(gc_counted_length(length), counted);
}

// Bin -> count of a GC table, for the bins that have some.
std::map<int, double> gc_counts(const std::vector<std::string>& reads) {
  GcAccum accum;
  for (const std::string& read : reads) accum.add_read(read);
  std::map<int, double> counts;
  for (const GcRow& row : per_sequence_gc_rows(accum))
    if (row.count != 0) counts[row.gc_percent] = row.count;
  return counts;
}

TEST(PerSequenceGc, CountsSpreadOverPercentagesAsFastqcSpreadsThem) {
  // Three bases, no GC: bins 0 to 17, the last shared with one GC base.
  std::map<int, double> none;
  for (int bin = 0; bin <= 16; ++bin) none[bin] = 1;
  none[17] = 0.5;
  EXPECT_EQ(gc_counts({"ATA"}), none);
  struct Case {
    std::string read;
    std::map<int, double> counts;
  };
  const std::vector<Case> cases = {
      // 3 of 7 bases: 36 to 50, both ends shared.
      {"ACGCATA", [] {
         std::map<int, double> m;
         for (int bin = 36; bin <= 50; ++bin) m[bin] = bin == 36 || bin == 50 ? 0.5 : 1;
         return m;
       }()},
      // Half of 100 bases: bins 50 and 51, each shared by two counts.
      {std::string(50, 'C') + std::string(50, 'A'), {{50, 0.5}, {51, 0.5}}},
      // Only the first 100 of 150 bases count.
      {std::string(75, 'C') + std::string(75, 'A'), {{75, 0.5}, {76, 0.5}}},
      {std::string(75, 'A') + std::string(75, 'c'), {{25, 0.5}, {26, 0.5}}},
      // One GC base of 300 reaches bin 1, which four counts share.
      {std::string(299, 'A') + "G", {{0, 0.5}, {1, 0.25}}},
      // 66 of 200: bin 33 alone, shared by three counts; 500 of 1000 by 11.
      {std::string(66, 'G') + std::string(134, 'T'), {{33, 1.0 / 3}}},
      {std::string(500, 'G') + std::string(500, 'T'), {{50, 1.0 / 11}}},
      // An N counts in the length, not as GC.
      {"ACNT", [] {
         std::map<int, double> m;
         for (int bin = 13; bin <= 38; ++bin) m[bin] = bin == 13 || bin == 38 ? 0.5 : 1;
         return m;
       }()},
  };
  for (const Case& c : cases) {
    const std::map<int, double> counts = gc_counts({c.read});
    ASSERT_EQ(counts.size(), c.counts.size()) << c.read.substr(0, 20);
    for (const auto& [bin, count] : c.counts) EXPECT_NEAR(counts.at(bin), count, 1e-12) << bin;
  }
  // Every bin has a read's share exactly once over all counts of a length.
  for (uint64_t length : {1u, 3u, 7u, 99u, 100u, 300u, 1000u, 15000u}) {
    double total = 0;
    for (int bin = 0; bin < kGcBins; ++bin)
      for (uint64_t gc = 0; gc <= length; ++gc) {
        const GcBinRange range = gc_bin_range(gc, length);
        if (range.first <= bin && bin <= range.last)
          total += 1.0 / static_cast<double>(gc_counts_covering(bin, length));
      }
    EXPECT_NEAR(total, kGcBins, 1e-9) << length;
  }
  EXPECT_TRUE(per_sequence_gc_rows(GcAccum()).empty());
}

TEST(PerSequenceGc, TheNormalIsFittedAroundTheModeWithTheCountsTotal) {
  std::vector<double> counts(kGcBins, 0.0);
  // A flat top over bins 40 and 41 (within 90 % of the peak) centres the
  // normal between them.
  counts[39] = 50;
  counts[40] = 100;
  counts[41] = 95;
  counts[42] = 50;
  const std::vector<double> normal = fitted_normal(counts);
  const double total = std::accumulate(counts.begin(), counts.end(), 0.0);
  double squares = 0;
  for (int bin = 0; bin < kGcBins; ++bin) squares += counts[bin] * (bin - 40.5) * (bin - 40.5);
  const double sd = std::sqrt(squares / (total - 1));
  for (int bin : {38, 40, 41, 45}) {
    const double z = (bin - 40.5) / sd;
    EXPECT_NEAR(normal[bin], total * std::exp(-z * z / 2) / (sd * std::sqrt(2 * M_PI)), 1e-9);
  }
  EXPECT_NEAR(normal[40], normal[41], 1e-9);
  EXPECT_NEAR(std::accumulate(normal.begin(), normal.end(), 0.0), total, total * 1e-3);
}

TEST(PerTileQuality, TilesComeFromIlluminaNames) {
  struct Case {
    std::string name;
    std::optional<int64_t> tile;
  };
  const std::vector<Case> cases = {
      {"M1:7:FC1:1:1101:1000:2000", 1101},
      {"M1:7:FC1:1:2204:10:20 1:N:0:ACGT", 2204},
      {"M1:7:FC1:1:2204:10:20 1:N:0:", 2204},
      {"M1:7:FC1:1:12:10:20:UMI", 12},
      {"HWI:1:11:10:20", 11},      // five fields: the third
      {"a:b:1:12:10:20", 1},       // six fields: the third
      {"M:1:F:1:-5:1:1", -5},
      {"M1:7:FC1:1:T11:10:20", std::nullopt},
      {"M:1:12:1", std::nullopt},  // four fields: none
      {"read17", std::nullopt},
      {"M1:7:FC1:1::10:20", std::nullopt},
      // The comment is split too: old names with one are read as FastQC
      // reads them.
      {"ERR1.84 HWI-EAS350_0441:1:34:16191:2123#0/1", 34},
      {"HWI:1:11:10:20 1:N:0:", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(illumina_tile(c.name), c.tile) << c.name;
}

std::string name_on_tile(int64_t tile, size_t i) {
  return "M1:7:FC1:1:" + std::to_string(tile) + ":" + std::to_string(i) + ":1";
}

TEST(PerTileQuality, EveryTenthReadCountsAndTilesAreComparedToTheMeanOfTiles) {
  // 1000 reads of tile 1101 at 30, then 3000 of tile 1102 at 20: the
  // average of the tiles is 25, whatever their read counts. Reads other
  // than every tenth have a score of 2 that must not count.
  TileAccum accum;
  for (size_t i = 0; i < 4000; ++i) {
    const bool counted = (i + 1) % 10 == 0;
    const char score = counted ? (i < 1000 ? '?' : '5') : '#';
    accum.add_read(i, name_on_tile(i < 1000 ? 1101 : 1102, i), std::string(3, score), 33);
  }
  const std::vector<TileRow> rows = per_tile_quality_rows(accum);
  ASSERT_EQ(rows.size(), 6u);
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].tile, r < 3 ? "1101" : "1102");
    EXPECT_EQ(rows[r].position, static_cast<int>(r % 3) + 1);
    EXPECT_EQ(rows[r].position_end, rows[r].position);
    EXPECT_DOUBLE_EQ(rows[r].deviation, r < 3 ? 5 : -5);
  }
}

TEST(PerTileQuality, ATileWithoutBasesAtAPositionCountsAsZeroThere) {
  // Tile 1 has 5-base reads at 30, tile 2 3-base reads at 20: beyond
  // position 3 FastQC gives +15 and -15.
  TileAccum accum;
  for (size_t i = 0; i < 200; ++i) {
    const bool first = (i / 10) % 2 == 0;
    accum.add_read(i, name_on_tile(first ? 1 : 2, i), first ? "?????" : "555", 33);
  }
  std::vector<double> deviations;
  for (const TileRow& row : per_tile_quality_rows(accum)) deviations.push_back(row.deviation);
  EXPECT_EQ(deviations, (std::vector<double>{5, 5, 5, 15, 15, -5, -5, -5, -15, -15}));
}

TEST(PerTileQuality, GivesUpLikeFastqc) {
  // A counted read without a tile empties the table; one that is not
  // counted does not.
  TileAccum without;
  for (size_t i = 0; i < 100; ++i)
    without.add_read(i, i == 49 ? "plain" : name_on_tile(1 + i % 20, i), "II", 33);
  EXPECT_TRUE(per_tile_quality_rows(without).empty());
  TileAccum skipped;
  for (size_t i = 0; i < 100; ++i)
    skipped.add_read(i, i == 45 ? "plain" : name_on_tile(1 + i % 20, i), "II", 33);
  EXPECT_FALSE(per_tile_quality_rows(skipped).empty());
  // Up to kMaxTiles tiles are kept, one more empties the table, also when
  // the tiles come from different parts.
  for (size_t tiles : {kMaxTiles, kMaxTiles + 1}) {
    TileAccum first, second;
    for (size_t t = 0; t < tiles; ++t) {
      const size_t i = t * 10 + 9;
      (t % 2 ? first : second).add_read(i, name_on_tile(static_cast<int64_t>(t), i), "I", 33);
    }
    first.add(second);
    EXPECT_EQ(per_tile_quality_rows(first).size(), tiles == kMaxTiles ? kMaxTiles : 0u);
  }
  EXPECT_TRUE(per_tile_quality_rows(TileAccum()).empty());
}

// Reads with Illumina names on a few tiles, lengths from 30 to 120 and
// varied qualities and bases.
std::vector<Read> tiled_reads(size_t n) {
  std::vector<Read> reads;
  for (size_t i = 0; i < n; ++i) {
    const size_t length = 30 + (i * 7919) % 91;
    std::string sequence, quality;
    for (size_t j = 0; j < length; ++j) {
      sequence += "ACGTGCCA"[(i * 31 + j * 17) % 8];
      quality += static_cast<char>(33 + 2 + (i * 13 + j * 3) % 39);
    }
    reads.emplace_back(name_on_tile(1101 + static_cast<int64_t>(i % 7), i), sequence, quality);
  }
  return reads;
}

TEST(FastqcMeasures, DetailPassGivesTheSameTablesAtOneAndFourThreads) {
  tolp_test::TempDir dir;
  const std::string path = dir.path("tiles.fastq");
  tolp_test::write_file(path, tolp_test::fastq_text(tiled_reads(150000)));
  const SummaryDetail serial = run_tolp_summary_detail_sequences({path}, true, 0, 1);
  const SummaryDetail parallel = run_tolp_summary_detail_sequences({path}, true, 0, 4);
  ASSERT_EQ(serial.sequences.size(), 1u);
  ASSERT_EQ(parallel.sequences.size(), 1u);
  const SequenceFigures& a = serial.sequences[0];
  const SequenceFigures& b = parallel.sequences[0];
  ASSERT_FALSE(a.per_sequence_quality.empty());
  ASSERT_EQ(a.per_sequence_quality.size(), b.per_sequence_quality.size());
  uint64_t reads = 0;
  for (size_t r = 0; r < a.per_sequence_quality.size(); ++r) {
    EXPECT_EQ(a.per_sequence_quality[r].quality, b.per_sequence_quality[r].quality);
    EXPECT_EQ(a.per_sequence_quality[r].count, b.per_sequence_quality[r].count);
    reads += a.per_sequence_quality[r].count;
  }
  EXPECT_EQ(reads, 150000u);
  ASSERT_EQ(a.per_sequence_gc.size(), static_cast<size_t>(kGcBins));
  ASSERT_EQ(b.per_sequence_gc.size(), static_cast<size_t>(kGcBins));
  for (int bin = 0; bin < kGcBins; ++bin) {
    EXPECT_EQ(a.per_sequence_gc[bin].count, b.per_sequence_gc[bin].count) << bin;
    EXPECT_EQ(a.per_sequence_gc[bin].theoretical, b.per_sequence_gc[bin].theoretical) << bin;
  }
  ASSERT_FALSE(a.per_tile_quality.empty());
  EXPECT_EQ(a.per_tile_quality.front().tile, "1101");
  EXPECT_EQ(a.per_tile_quality.back().tile, "1107");
  ASSERT_EQ(a.per_tile_quality.size(), b.per_tile_quality.size());
  for (size_t r = 0; r < a.per_tile_quality.size(); ++r) {
    EXPECT_EQ(a.per_tile_quality[r].tile, b.per_tile_quality[r].tile);
    EXPECT_EQ(a.per_tile_quality[r].position, b.per_tile_quality[r].position);
    EXPECT_EQ(a.per_tile_quality[r].deviation, b.per_tile_quality[r].deviation);
  }
  // No tiles in plain names; no rows at all without reads.
  std::vector<Read> plain = tiled_reads(100);
  for (Read& read : plain) read.name = "read";
  const std::string plain_path = dir.path("plain.fastq");
  tolp_test::write_file(plain_path, tolp_test::fastq_text(plain));
  EXPECT_TRUE(run_tolp_summary_detail_sequences({plain_path}, true, 0, 2)
                  .sequences[0]
                  .per_tile_quality.empty());
  const std::string empty_path = dir.path("empty.fastq");
  tolp_test::write_file(empty_path, "");
  const SequenceFigures empty =
      run_tolp_summary_detail_sequences({empty_path}, true, 0, 4).sequences[0];
  EXPECT_TRUE(empty.per_sequence_quality.empty());
  EXPECT_TRUE(empty.per_sequence_gc.empty());
  EXPECT_TRUE(empty.per_tile_quality.empty());
}

}  // namespace
