/*
 * Checks how barcodes are matched to reads and what is built on that: demultiplexing into files
 * per label and counting labels. Small helpers turn lists of sequences into reads and FASTQ files
 * in a temporary folder, and tables of cases then go through the library functions. The
 * demultiplexing search looks only at the start of the first read, while the counting search looks
 * anywhere in any read of a batch. The plain demultiplexing search also serves as the reference
 * that the faster-to-query assigner object must agree with. Argument checks are tested by their
 * exact messages and their order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include <random>

#include "core/errors.h"
#include "ops/barcode_assigner.h"
#include "ops/count_barcodes.h"
#include "ops/demux.h"
#include "ops/label_counts.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace {

using tolp::Read;
using tolp_test::TempDir;

// The largest 32-bit int, used as a distance limit that no barcode can exceed.
constexpr int kNone = 2147483647;

using tolp_test::error_of;

// Names are the tag plus the position, such as a0 and a1, and each quality string is as long as
// its sequence. Inputs made with different tags have different names, so the tests below pair
// reads by position.
std::vector<Read> reads_with(const std::vector<std::string>& sequences, const std::string& tag) {
  std::vector<Read> reads;
  for (size_t i = 0; i < sequences.size(); ++i)
    reads.emplace_back(tag + std::to_string(i), sequences[i], std::string(sequences[i].size(), 'I'));
  return reads;
}

std::string write_reads(const TempDir& dir, const std::string& name, const std::vector<Read>& r) {
  tolp_test::write_file(dir.path(name), tolp_test::fastq_text(r));
  return dir.path(name);
}

// ACAA is 1 mismatch from AAAA and 3 from CCCC: a limit of 1 gives index 0, a limit of 3 lets both
// match and gives 2 + 1 = 3. Two equal barcodes count as two matches here, and a barcode longer
// than the read is skipped even without a limit.
TEST(DemuxLabel, SearchesTheStartOfTheFirstReadOnly) {
  using tolp_internal::demux_label_index;
  const std::vector<std::string> two = {"AAAA", "CCCC"};
  struct Case {
    std::vector<std::string> barcodes;
    std::string sequence;
    int max_distance;
    size_t expected;  // barcode index, size() = NO_MATCH, size() + 1 = MULTI_MATCH
  } cases[] = {
      {two, "ACAAGT", 1, 0},
      {two, "ACAAGT", 3, 3},
      {two, "CCCCAAAA", 0, 1},
      {two, "AAA", kNone, 2},  // shorter than every barcode
      {two, "GGAAAA", 0, 2},   // not at the start
      {{"AAAA", "AAAA"}, "AAAAT", 0, 3},
      {{"GGGG", "AAAAAAAA", "AAAA"}, "AAAAC", kNone, 4},  // GGGG and AAAA, the long one skipped
  };
  for (const auto& c : cases)
    EXPECT_EQ(demux_label_index(c.barcodes, c.sequence, c.max_distance), c.expected)
        << c.sequence << " max " << c.max_distance;
}

TEST(BarcodeAssigner, GivesTheLabelsOfTheFullSearch) {
  struct Set {
    const char* label;
    std::vector<std::string> barcodes;
    int max_distance;
    // True when barcodes differ in at least 2 * max_distance + 1 places, so no read can be within
    // the limit of two of them. With a limit of 2, AAAAAACC is 2 from both AAAAAAAA and AAAACCCC,
    // which are only 4 apart. Barcodes of unequal length are compared over the shorter one: ACGT
    // and GGGG differ in 3 places, just enough for a limit of 1.
    bool separated;
  } sets[] = {
      {"far apart, one mismatch", {"AACCGGTT", "CCGGTTAA", "GGTTAACC", "TTAACCGG"}, 1, true},
      {"far apart, exact only", {"AACCGGTT", "CCGGTTAA", "GGTTAACC"}, 0, true},
      {"two mismatches need five apart", {"AAAAAAAA", "AAAACCCC", "CCCCCCCC"}, 2, false},
      {"a pair two apart", {"AACCGGTT", "AACCGGAA", "TTTTTTTT"}, 1, false},
      {"the same barcode twice", {"ACGTACGT", "ACGTACGT"}, 0, false},
      {"lengths differ", {"ACGTAC", "TGCATGCAAA", "GGGG"}, 1, true},
      {"no limit", {"AC", "GT"}, kNone, false},
      {"negative limit", {"AC", "GT"}, -1, false},
  };
  // The fixed seed makes the same sequences on every run, so a failure can be repeated.
  std::mt19937 random(7);
  const auto base = [&random] { return "ACGTN"[random() % 5]; };
  for (const Set& set : sets) {
    const tolp_internal::BarcodeAssigner assigner(set.barcodes, set.max_distance);
    EXPECT_EQ(assigner.separated(), set.separated) << set.label;
    for (int i = 0; i < 4000; ++i) {
      // Mostly a barcode with a few changes, sometimes short or random.
      std::string sequence = set.barcodes[random() % set.barcodes.size()];
      // Up to three places change; fewer if a place is hit twice or gets the letter it had. This
      // has to come before the cut below, which can leave an empty sequence and so a modulo by
      // zero here.
      for (int changes = random() % 4; changes > 0; --changes)
        sequence[random() % sequence.size()] = base();
      // One sequence in four on average is cut to a length from 0 to its full size, the + 1 making
      // the full size possible.
      if (random() % 4 == 0) sequence.resize(random() % (sequence.size() + 1));
      for (int extra = random() % 6; extra > 0; --extra) sequence += base();
      ASSERT_EQ(assigner.label(sequence),
                tolp_internal::demux_label_index(set.barcodes, sequence, set.max_distance))
          << set.label << ": " << sequence;
    }
  }
}

TEST(DemuxPaths, SplitAtTheFirstPlaceholderPerLabelAndInput) {
  const auto paths =
      tolp_internal::demux_output_paths({"x_{barcode}_{barcode}.fq", "{barcode}"}, {"AC"});
  // One barcode gives three rows: its own, then NO_MATCH and MULTI_MATCH, the same order as the
  // indices size() and size() + 1.
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0], (std::vector<std::string>{"x_AC_{barcode}.fq", "AC"}));
  EXPECT_EQ(paths[1], (std::vector<std::string>{"x_NO_MATCH_{barcode}.fq", "NO_MATCH"}));
  EXPECT_EQ(paths[2], (std::vector<std::string>{"x_MULTI_MATCH_{barcode}.fq", "MULTI_MATCH"}));
  // No label reaches a path unless it is one safe file name component.
  EXPECT_EQ(error_of([] { tolp_internal::demux_output_paths({"out/{barcode}.fq"}, {"../x"}); }),
            "a demultiplexing label must be letters, digits, '.', '_' or '-', not starting with "
            "'.': \"../x\"");
}

TEST(Demux, WritesEveryInputToItsLabelsFiles) {
  TempDir dir;
  // With a limit of 0, ACACGT matches neither barcode, and AAAACCCC goes to AAAA because only its
  // start counts. The barcodes in r2 have no effect: b2, CCCC, follows its mate to NO_MATCH.
  const auto r1 = reads_with({"AAAAGT", "CCCCGT", "ACACGT", "AAAACCCC"}, "a");
  const auto r2 = reads_with({"TTTT", "GGGG", "CCCC", "AAAA"}, "b");
  const std::vector<std::string> input = {write_reads(dir, "r1.fastq", r1),
                                          write_reads(dir, "r2.fastq", r2)};
  tolp_internal::demux(input, {dir.path("s_{barcode}_R1.fastq"), dir.path("s_{barcode}_R2.fastq")},
                       {"AAAA", "CCCC"}, 0, 1);
  // Reads back one output by label and by read number, 1 or 2.
  auto file = [&](const std::string& label, int read) {
    return tolp_test::read_file(dir.path("s_" + label + "_R" + std::to_string(read) + ".fastq"));
  };
  EXPECT_EQ(file("AAAA", 1), tolp_test::fastq_text({r1[0], r1[3]}));
  EXPECT_EQ(file("AAAA", 2), tolp_test::fastq_text({r2[0], r2[3]}));
  EXPECT_EQ(file("CCCC", 2), tolp_test::fastq_text({r2[1]}));
  EXPECT_EQ(file("NO_MATCH", 1), tolp_test::fastq_text({r1[2]}));
  // Every label's files exist, those without reads empty.
  EXPECT_EQ(file("MULTI_MATCH", 1), "");
  EXPECT_EQ(file("MULTI_MATCH", 2), "");
}

TEST(Demux, ChecksArgumentsInOrderBeforeOpeningAnything) {
  TempDir dir;
  const std::string in = write_reads(dir, "in.fastq", reads_with({"AAAA"}, "r"));
  const std::string good = dir.path("o_{barcode}.fastq");
  struct Case {
    std::vector<std::string> input, formats, barcodes;
    int max_distance;
    const char* message;
  } cases[] = {
      {{}, {}, {}, -1, "input must be a character vector of length > 0"},
      {{in}, {good, good}, {}, -1, "input and output_format must be the same length"},
      {{in}, {"plain.fastq"}, {}, -1, "barcodes must be a character vector of length > 0"},
      {{in}, {"plain.fastq"}, {"AAAA", ""}, -1, "barcodes must not be empty strings"},
      {{in}, {"plain.fastq"}, {"AAAA"}, -1, "max_distance must be non-negative"},
      {{in},
       {good + "x", dir.path("reads.fastq")},
       {"AAAA"},
       0,
       "input and output_format must be the same length"},
      {{in},
       {dir.path("reads.fastq")},
       {"AAAA"},
       0,
       "output format must be in the form <file_prefix>{barcode}<file_suffix>, e.g. "
       "Sample1_R1_{barcode}.fastq.zst"},
      // Barcodes become parts of file names: checked after the empty ones,
      // before max_distance.
      {{in},
       {good},
       {"AAAA", "../AAAA"},
       -1,
       "barcodes must be upper-case IUPAC letters (ACGTURYSWKMBDHVN): \"../AAAA\""},
      {{in}, {good}, {"AAAA", "CCCC", "AAAA"}, 0,
       "barcodes must be distinct: \"AAAA\" is given more than once"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of([&] { tolp_internal::demux(c.input, c.formats, c.barcodes, c.max_distance, 1); }),
              c.message);
  // The valid format was used with bad barcodes, so this file would exist if outputs were opened
  // before the checks.
  EXPECT_FALSE(tolp_test::file_exists(dir.path("o_AAAA.fastq")));
}

TEST(Demux, RefusedBarcodeTouchesNoFileInsideOrOutsideTheOutputFolder) {
  TempDir dir;
  const std::string in = write_reads(dir, "in.fastq", reads_with({"AAAA"}, "r"));
  tolp_test::write_file(dir.path("AAAA.fastq"), "kept\n");
  // "out/{barcode}" with "../AAAA" would name dir/AAAA.fastq, one folder up.
  const std::string format = dir.path("out") + "/{barcode}.fastq";
  EXPECT_THROW(tolp_internal::demux({in}, {format}, {"../AAAA"}, 0, 1),
               tolp_internal::ArgumentError);
  EXPECT_EQ(tolp_test::read_file(dir.path("AAAA.fastq")), "kept\n");
  // The folder out is missing from the list too, so nothing was created on the way to the error.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"AAAA.fastq", "in.fastq"}));
}

TEST(BarcodeLabel, SearchesAnyReadAnywhereAndOptionallyTheReverseComplement) {
  using tolp_internal::barcode_label;
  const std::vector<std::string> barcodes = {"AACG", "GGGG"};
  // Entry i is the reverse complement of barcodes[i]; a hit on it is reported under the forward
  // barcode, so the two lists must keep the same order.
  const std::vector<std::string> rc = {"CGTT", "CCCC"};
  // AACGGGGG holds AACG at position 0 and GGGG at position 3, hence MULTI_MATCH. TACG is 1
  // mismatch from AACG but 3 from GGGG, so a limit of 1 leaves one label.
  struct Case {
    std::vector<std::string> batch;
    bool reverse;
    int max_distance;
    const char* label;
  } cases[] = {
      {{"TTAACGTT"}, false, 0, "AACG"},
      {{"TTTTTTTT", "TTTAACG"}, false, 0, "AACG"},  // second read
      {{"TTCGTTAA"}, false, 0, "NO_MATCH"},
      {{"TTCGTTAA"}, true, 0, "AACG"},              // reverse complement, forward label
      {{"AACGGGGG"}, false, 0, "MULTI_MATCH"},
      {{"AAC"}, false, kNone, "NO_MATCH"},          // shorter than every barcode
      {{"TACG"}, false, 1, "AACG"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(barcode_label(reads_with(c.batch, "r"), barcodes, rc, c.max_distance, c.reverse),
              c.label)
        << c.batch[0];
  // Two entries with one text are one barcode here.
  EXPECT_EQ(barcode_label(reads_with({"AACG"}, "r"), {"AACG", "AACG"}, {"CGTT", "CGTT"}, 0, false),
            "AACG");
}

TEST(LabelCounter, CombinesPerThreadMapsIntoAStableOrder) {
  tolp_internal::LabelCounter counter(true);
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&counter, t] {
      // Each worker fills the map it gets for its own thread, so the additions need no lock.
      auto& map = counter.local();
      map["B"] += 10;
      map["A"] += 10;
      map[t % 2 ? "C" : "D"] += 1;
      map["E"] += static_cast<uint64_t>(t);
    });
  // All workers must be done before combined() adds up their maps.
  for (auto& w : workers) w.join();
  const auto rows = counter.combined();
  std::vector<std::pair<std::string, uint64_t>> got;
  for (const auto& r : rows) got.emplace_back(r.label, r.count);
  // Rows go by falling count and then by label, so A comes before B at 40 and C before D at 2. E
  // is 0 + 1 + 2 + 3 = 6.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, uint64_t>>{
                     {"A", 40}, {"B", 40}, {"E", 6}, {"C", 2}, {"D", 2}}));
  tolp_internal::LabelCounter single(false);
  single.local()["x"] = 3;
  EXPECT_EQ(single.combined().size(), 1u);
  EXPECT_TRUE(tolp_internal::LabelCounter(true).combined().empty());
}

TEST(CountBarcodes, CountsBatchesAndChecksArguments) {
  TempDir dir;
  // Reads at the same position form one batch. The third pair counts for AACG only through CGTT,
  // its reverse complement, in r2; AACGGGG holds both barcodes and gives MULTI_MATCH.
  const std::vector<std::string> input = {
      write_reads(dir, "r1.fastq", reads_with({"AACGTT", "GGGGTT", "TTTTTT", "AACGGGG"}, "a")),
      write_reads(dir, "r2.fastq", reads_with({"TTTT", "TTTT", "CGTT", "TTTT"}, "b"))};
  for (int threads : {-1, 1, 4}) {
    const auto rows = tolp_internal::count_barcodes(input, {"AACG", "GGGG"}, 0, true, threads);
    std::vector<std::pair<std::string, uint64_t>> got;
    for (const auto& r : rows) got.emplace_back(r.label, r.count);
    // NO_MATCH has no row because no batch ended up there; labels with a count of zero are left
    // out.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, uint64_t>>{
                       {"AACG", 2}, {"GGGG", 1}, {"MULTI_MATCH", 1}}))
        << threads;
  }
  struct Case {
    std::vector<std::string> input, barcodes;
    int max_distance;
    const char* message;
  } cases[] = {
      {{}, {}, -1, "input must be a character vector of length > 0"},
      {input, {}, -1, "barcodes must be a character vector of length > 0"},
      {input, {"", "AACG"}, -1, "barcodes must not be empty strings"},
      {input, {"AACG"}, -1, "max_distance must be non-negative"},
  };
  // These calls use real files where input is given, so the errors come from the other arguments.
  for (const auto& c : cases)
    EXPECT_EQ(error_of([&] {
                tolp_internal::count_barcodes(c.input, c.barcodes, c.max_distance, false, 1);
              }),
              c.message);
}

}  // namespace
