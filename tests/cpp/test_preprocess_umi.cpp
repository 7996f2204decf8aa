// UMIs into read names: where in a name the UMI goes, which bases it is,
// and a record's mates through preprocessing with a UMI from R1, R2 or an
// index read, kept, set apart or dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/preprocess_records.h"
#include "ops/preprocess_umi.h"

namespace {

using tolp::Read;
using tolp_internal::Destination;
using tolp_internal::RecordUmi;
using tolp_internal::UmiSettings;
using tolp_internal::UmiSource;

// Builds a UMI from text. std::string::copy writes no terminating zero, so the length set here is
// what tells how many of the array's bases count. The length isn't checked against the array, so a
// test's text has to fit in it.
RecordUmi umi_of(const std::string& bases) {
  RecordUmi umi;
  bases.copy(umi.bases.data(), bases.size());
  umi.length = bases.size();
  return umi;
}

// The first word ends at a space or a tab, and a /1 or /2 is looked for at the end of that word,
// not of the whole name. So in "r7/2 1:N:0:A" the word is "r7/2" and the UMI lands between "r7"
// and "/2". An empty first word still gets the UMI, at the very start of the name.
TEST(AppendUmi, GoesAtTheEndOfTheFirstWordBeforeAMateSuffix) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"r7", "r7_ACGT"},
      {"M1:7:FC:1:1101:5:5 1:N:0:ACGT", "M1:7:FC:1:1101:5:5_ACGT 1:N:0:ACGT"},
      {"r7\tcomment here", "r7_ACGT\tcomment here"},
      {"r7/1", "r7_ACGT/1"},
      {"r7/2 1:N:0:A", "r7_ACGT/2 1:N:0:A"},
      {"r7/3", "r7/3_ACGT"},  // only /1 and /2 mark a mate
      {"/1", "_ACGT/1"},
      {"", "_ACGT"},
      {" comment", "_ACGT comment"},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    tolp_internal::append_umi(name, umi_of("ACGT"));
    EXPECT_EQ(name, c.expected) << c.name;
  }
  // A record without a UMI leaves the name alone, without even a stray underscore.
  std::string unchanged = "r7 x";
  tolp_internal::append_umi(unchanged, RecordUmi{});
  EXPECT_EQ(unchanged, "r7 x");
}

TEST(TakeUmi, CopiesTheBasesAfterTheSkippedOnesOrNoneFromAShortRead) {
  struct Case {
    const char* sequence;
    int skip, length;
    bool taken;
    const char* umi;
  } cases[] = {
      {"ACGTACGTTT", 0, 8, true, "ACGTACGT"},
      {"NNacgtTT", 2, 4, true, "acgt"},  // bases as they are, N and case kept
      {"ACGTAC", 2, 4, true, "GTAC"},    // ends exactly at the read's end
      {"ACGTA", 2, 4, false, ""},
      {"", 0, 1, false, ""},
  };
  for (const auto& c : cases) {
    // The settings take the length before the skip, the reverse of the order in the cases above.
    UmiSettings settings{UmiSource::r1, c.length, c.skip, ""};
    // Starts out holding an old UMI, so a read that is too short must also clear it: the expected
    // text is then empty, not GGGG.
    RecordUmi umi = umi_of("GGGG");
    const Read read("r", c.sequence, std::string(std::string(c.sequence).size(), 'I'));
    EXPECT_EQ(tolp_internal::take_umi(read, settings, umi), c.taken) << c.sequence;
    EXPECT_EQ(std::string(umi.bases.data(), umi.length), c.umi) << c.sequence;
  }
}

// One pair (or single read) with a UMI, through the record decision; the
// filters drop reads shorter than 4 and reads with an N.
TEST(PreprocessRecordUmi, NamesEveryReadWrittenAndCutsOnlyTheMateItCameFrom) {
  // With 2 bases skipped and 4 taken, the UMI is ACGT and the sequence goes on from index 6, since
  // the skipped bases are cut together with the UMI.
  const std::string r1 = "TTACGTGGCATGCAAC";  // 16 bases
  const std::string r2 = "CCGGAATTCAGTCAGT";
  const std::string index = "GATTACAGG";
  struct Case {
    const char* what;
    UmiSource from;
    int skip, length;
    size_t mates;
    std::string r2_sequence;  // of the pair's R2
    bool unpaired;
    std::vector<std::string> sequences;  // written, R1 then R2
    std::vector<std::string> names;
    std::vector<Destination> destinations;
    // Counted even when the record is dropped: where 2 + 16 bases are asked of a read of 16, all
    // 16 count as cut.
    std::vector<uint64_t> umi_bases_cut;  // per mate
    uint64_t too_short, too_many_n;
  } cases[] = {
      {"from R1 after 2 skipped: R1 loses 6 bases, both names get them", UmiSource::r1, 2, 4, 2,
       r2, false, {r1.substr(6), r2}, {"p_ACGT/1 c", "p_ACGT/2 c"},
       {Destination::output, Destination::output}, {6, 0}, 0, 0},
      {"from R2", UmiSource::r2, 0, 3, 2, r2, false, {r1, r2.substr(3)},
       {"p_CCG/1 c", "p_CCG/2 c"}, {Destination::output, Destination::output}, {0, 3}, 0, 0},
      {"from the index read: nothing is cut", UmiSource::index, 1, 5, 2, r2, false, {r1, r2},
       {"p_ATTAC/1 c", "p_ATTAC/2 c"}, {Destination::output, Destination::output}, {0, 0}, 0, 0},
      {"single reads", UmiSource::r1, 0, 8, 1, "", false, {r1.substr(8)}, {"p_TTACGTGG/1 c"},
       {Destination::output}, {8}, 0, 0},
      {"the mate set apart carries the UMI too", UmiSource::r1, 0, 4, 2, "CCGGNATTCAGTCAGT", true,
       {r1.substr(4)}, {"p_TTAC/1 c"}, {Destination::unpaired, Destination::dropped}, {4, 0}, 0,
       1},
      // An 18-base UMI from 16 bases: no mate is kept, not even apart.
      {"a UMI read too short drops the record whole", UmiSource::r1, 2, 16, 2, r2, true, {}, {},
       {Destination::dropped, Destination::dropped}, {16, 0}, 1, 0},
      {"an index read too short too", UmiSource::index, 0, 10, 2, r2, true, {}, {},
       {Destination::dropped, Destination::dropped}, {0, 0}, 1, 0},
  };
  for (const auto& c : cases) {
    tolp_internal::RecordSettings settings;
    settings.mates.resize(c.mates);
    settings.umi = {c.from, c.length, c.skip, c.from == UmiSource::index ? "I1.fastq" : ""};
    // Each mate's cut is derived from the same UMI settings, so a mate that isn't the source gets
    // 0 and keeps its bases.
    for (size_t m = 0; m < c.mates; ++m)
      settings.mates[m].umi_bases = tolp_internal::umi_bases_of_mate(settings.umi, m);
    settings.filters = {4, 0};
    settings.output = {"o1", "o2"};
    settings.output.resize(c.mates);
    // Without these outputs a mate that outlives its partner has nowhere to go. With them R1 is
    // written apart when R2 fails on its N.
    if (c.unpaired) settings.unpaired = {"u1", "u2"};
    std::vector<Read> reads{Read("p/1 c", r1, std::string(16, 'I')),
                            Read("p/2 c", c.r2_sequence, std::string(c.r2_sequence.size(), 'I'))};
    reads.resize(c.mates);
    const Read index_read("p 3:N:0", index, std::string(index.size(), 'I'));
    // The pointers are taken after the resize above, as they must point at the reads that stay.
    // The reads are changed in place through them, which is why the checks below look at `reads`.
    Read* record[] = {&reads[0], c.mates == 2 ? &reads[1] : nullptr};
    tolp_internal::PreprocessCounts counts;
    const auto written =
        tolp_internal::preprocess_record(record, c.mates, settings, counts, &index_read);
    std::vector<std::string> sequences, names;
    for (size_t m = 0; m < c.mates; ++m) {
      EXPECT_EQ(written.mate[m], c.destinations[m]) << c.what << " mate " << m;
      // A dropped read is held to its destination alone; its name and sequence are not compared.
      if (written.mate[m] == Destination::dropped) continue;
      sequences.push_back(reads[m].sequence);
      names.push_back(reads[m].name);
      // Bases cut from the front must take their quality values with them.
      EXPECT_EQ(reads[m].quality.size(), reads[m].sequence.size()) << c.what;
    }
    EXPECT_EQ(sequences, c.sequences) << c.what;
    EXPECT_EQ(names, c.names) << c.what;
    // In these cases a record counts as too short just when its UMI could not be taken, so the one
    // number tells both. A mate later dropped for an N still counts as a read with a UMI.
    const bool umi_taken = c.too_short == 0;
    for (size_t m = 0; m < c.mates; ++m) {
      EXPECT_EQ(counts.mates[m].steps[tolp_internal::kUmi].bases, c.umi_bases_cut[m]) << c.what;
      EXPECT_EQ(counts.mates[m].umi_reads, umi_taken ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(counts.records.too_short, c.too_short) << c.what;
    EXPECT_EQ(counts.records.too_many_n, c.too_many_n) << c.what;
  }
}

// First the settings name an index read but the call passes none, then they name R2 for a record
// of one mate. Both must throw rather than write reads without a UMI.
TEST(PreprocessRecordUmi, RefusesARecordWithoutTheReadItsUmiComesFrom) {
  tolp_internal::RecordSettings settings;
  settings.mates.resize(1);
  settings.output = {"o1"};
  Read read("p", "ACGTACGT", "IIIIIIII");
  Read* record[] = {&read};
  tolp_internal::PreprocessCounts counts;
  settings.umi = {UmiSource::index, 4, 0, "I1.fastq"};
  EXPECT_THROW(tolp_internal::preprocess_record(record, 1, settings, counts), std::runtime_error);
  settings.umi = {UmiSource::r2, 4, 0, ""};
  EXPECT_THROW(tolp_internal::preprocess_record(record, 1, settings, counts), std::runtime_error);
}

}  // namespace
