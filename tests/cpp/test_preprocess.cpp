// The preprocessing operation end to end: argument checks, the outputs and
// counts of single-end and paired runs, and sameness across thread counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/options.h"
#include "core/sequence.h"
#include "ops/preprocess.h"
#include "support/error_of.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::PreprocessResult;
using tolp_internal::PreprocessSettings;
using tolp_internal::UmiSource;
using tolp_test::TempDir;

// Both adapters begin with the same 13 bases, AGATCGGAAGAGC, and differ from base 14 on. Tests
// that pass only those 13 as the setting can therefore tell from a longer reported sequence which
// adapter the reads really showed.
const std::string kAdapter1 = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";
const std::string kAdapter2 = "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT";
// Infinity as a limit switches the filter off: no read has more N or more bases than that.
const double kOff = std::numeric_limits<double>::infinity();

// Small blocks, so that a few thousand reads spread over many blocks and
// every thread of a parallel run gets some.
class SmallBlocks {
 public:
  // Setting the option hands back the value it had, which the destructor sets again. The option is
  // global to the process, so the object must live as long as the runs that are to use the small
  // blocks.
  explicit SmallBlocks(int size) : before_(tolp_options("blocksize", size, true)) {}
  ~SmallBlocks() { tolp_options("blocksize", before_, true); }

 private:
  int before_;
};

// The arguments of one run, gathered so that each case below can change any of them through one
// function.
struct Args {
  std::vector<std::string> input, output, unpaired;
  PreprocessSettings settings;
};

// Each case starts from a valid paired call, changes it and names the exact message expected.
// Rejected cases go through the check alone and then through the whole operation, which must fail
// with the same message and leave no output behind.
TEST(Preprocess, ChecksArgumentsBeforeOpeningAnything) {
  TempDir dir;
  const std::string r1 = dir.path("r1.fastq");
  const std::string r2 = dir.path("r2.fastq");
  tolp_test::write_file(r1, tolp_test::fastq_text({Read("a", "ACGT", "IIII")}));
  tolp_test::write_file(r2, tolp_test::fastq_text({Read("a", "ACGT", "IIII")}));
  const std::string o1 = dir.path("o1.fastq");
  const std::string o2 = dir.path("o2.fastq");
  const std::string u1 = dir.path("u1.fastq");
  const std::string u2 = dir.path("u2.fastq");
  struct Case {
    std::function<void(Args&)> change;
    const char* message;
  } cases[] = {
      {[&](Args& a) { a.input = {}; a.output = {}; },
       "input must be a character vector of length 1 or 2"},
      {[&](Args& a) { a.input = {r1, r2, r1}; a.output = {o1, o2, u1}; },
       "input must be a character vector of length 1 or 2"},
      {[&](Args& a) { a.output = {o1}; }, "output must have the same length as input"},
      {[&](Args& a) { a.unpaired = {u1}; },
       "unpaired must be a character vector of length 0 or 2"},
      {[&](Args& a) { a.input = {r1}; a.output = {o1}; a.unpaired = {u1, u2}; },
       "unpaired is only for paired input"},
      {[&](Args& a) { a.settings.adapter = {"ACGT", "ACGT", "ACGT"}; },
       "adapter must be a character vector of length 0, 1 or 2"},
      {[&](Args& a) { a.input = {r1}; a.output = {o1}; a.settings.adapter = {"ACGT", "ACGT"}; },
       "adapter must be a single sequence for single-end input"},
      {[&](Args& a) { a.settings.adapter = {"ACGT", ""}; },
       "adapter must not be an empty string"},
      {[&](Args& a) { a.settings.adapter = {"AGATCGGAAGAGC", "AGATCXGG"}; },
       "adapter must contain only A, C, G, T and N: AGATCXGG"},
      {[&](Args& a) { a.settings.adapter = {"AGAT-CGG"}; },
       "adapter must contain only A, C, G, T and N: AGAT-CGG"},
      {[&](Args& a) { a.settings.error_rate = -0.01; }, "error_rate must be >= 0 and < 1"},
      {[&](Args& a) { a.settings.error_rate = 1; }, "error_rate must be >= 0 and < 1"},
      {[&](Args& a) { a.settings.error_rate = std::nan(""); }, "error_rate must be >= 0 and < 1"},
      {[&](Args& a) { a.settings.min_overlap = 0; }, "min_overlap must be >= 1"},
      {[&](Args& a) { a.settings.quality_cutoff = -1; },
       "quality_cutoff must be between 0 and 93"},
      {[&](Args& a) { a.settings.quality_cutoff = 94; },
       "quality_cutoff must be between 0 and 93"},
      {[&](Args& a) { a.settings.quality_cutoff_5 = 94; },
       "quality_cutoff_5 must be between 0 and 93"},
      {[&](Args& a) { a.settings.min_length = -1; }, "min_length must be >= 0"},
      {[&](Args& a) { a.settings.max_n = -0.5; }, "max_n must be >= 0"},
      {[&](Args& a) { a.settings.max_n = std::nan(""); }, "max_n must be >= 0"},
      {[&](Args& a) { a.settings.max_length = 0; },
       "max_length must be Inf or a whole number >= 1"},
      {[&](Args& a) { a.settings.max_length = 150.5; },
       "max_length must be Inf or a whole number >= 1"},
      {[&](Args& a) { a.settings.max_length = std::nan(""); },
       "max_length must be Inf or a whole number >= 1"},
      {[&](Args& a) { a.settings.max_length = 14; }, "max_length must be >= min_length"},
      {[&](Args& a) { a.settings.low_complexity = -0.1; },
       "low_complexity must be between 0 and 1"},
      {[&](Args& a) { a.settings.low_complexity = 1.01; },
       "low_complexity must be between 0 and 1"},
      {[&](Args& a) { a.settings.low_complexity = std::nan(""); },
       "low_complexity must be between 0 and 1"},
      {[&](Args& a) { a.settings.trim_front = {}; },
       "trim_front must be one number, or two for pairs (R1's and R2's)"},
      {[&](Args& a) { a.settings.trim_front = {1, 2, 3}; },
       "trim_front must be one number, or two for pairs (R1's and R2's)"},
      {[&](Args& a) { a.input = {r1}; a.output = {o1}; a.settings.trim_tail = {1, 2}; },
       "trim_tail must be one number, or two for pairs (R1's and R2's)"},
      {[&](Args& a) { a.settings.trim_front = {0, -1}; }, "trim_front must be >= 0"},
      {[&](Args& a) { a.settings.trim_tail = {-5}; }, "trim_tail must be >= 0"},
      {[&](Args& a) { a.settings.umi = {UmiSource::r1, 0, 0, ""}; },
       "umi length must be between 1 and 64"},
      {[&](Args& a) { a.settings.umi = {UmiSource::r1, 65, 0, ""}; },
       "umi length must be between 1 and 64"},
      {[&](Args& a) { a.settings.umi = {UmiSource::r2, 8, -1, ""}; }, "umi skip must be >= 0"},
      {[&](Args& a) { a.input = {r1}; a.output = {o1}; a.settings.umi = {UmiSource::r2, 8, 0, ""}; },
       "umi from R2 needs paired input"},
      {[&](Args& a) { a.settings.umi = {UmiSource::index, 8, 0, ""}; },
       "umi index reads are given exactly when the UMI is taken from them"},
      {[&](Args& a) { a.settings.umi = {UmiSource::r1, 8, 0, r1}; },
       "umi index reads are given exactly when the UMI is taken from them"},
      {[&](Args& a) { a.settings.umi = {UmiSource::none, 0, 0, r1}; },
       "umi index reads are given exactly when the UMI is taken from them"},
      // Lower-case adapters, N in them, the limits of each range, and an
      // infinite max_n are all accepted.
      {[&](Args& a) {
         // The sequence check must ignore case and allow N, and the two mates may have adapters of
         // different lengths.
         a.settings.adapter = {"agatcNN", "ACGT"};
         a.settings.error_rate = 0;
         a.settings.quality_cutoff = 93;
         a.settings.quality_cutoff_5 = 0;
         a.settings.min_length = 0;
         a.settings.max_n = kOff;
         // Allowed only because `min_length` is lowered to 0 above. The case with a `max_length`
         // of 14 keeps the default `min_length` and fails against it, so that case depends on the
         // default being larger than 14.
         a.settings.max_length = 1;
         a.settings.low_complexity = 1;
         a.settings.trim_front = {0, 7};
         a.settings.trim_tail = {3};
         // 64 is the longest UMI allowed. The source `index` needs a path, while the other sources
         // must leave it empty.
         a.settings.umi = {UmiSource::index, 64, 0, r1};
       },
       "<no error>"},
      {[&](Args& a) {
         a.input = {r1};
         a.output = {o1};
         // The other end of the range, a UMI of one base. The skip has no upper limit tied to the
         // UMI length.
         a.settings.umi = {UmiSource::r1, 1, 10, ""};
         a.settings.max_length = kOff;
         a.settings.low_complexity = 0;
       },
       "<no error>"},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so that no change leaks into the next one.
    Args args{{r1, r2}, {o1, o2}, {}, PreprocessSettings{}};
    c.change(args);
    EXPECT_EQ(tolp_test::error_of([&] {
                tolp_internal::check_preprocess_arguments(args.input, args.output, args.unpaired,
                                                          args.settings);
              }),
              c.message);
    // `error_of` gives this text when nothing is thrown. Accepted cases stop here, since a real
    // run would create the outputs whose absence is checked below.
    if (std::string(c.message) == "<no error>") continue;
    EXPECT_EQ(tolp_test::error_of([&] {
                tolp_internal::preprocess_reads(args.input, args.output, args.unpaired,
                                                args.settings, 1);
              }),
              c.message);
    // Bad arguments must be found before any output is opened, or a mistyped setting could wipe
    // the files of an earlier run.
    for (const std::string& path : {o1, o2, u1, u2})
      EXPECT_FALSE(tolp_test::file_exists(path)) << c.message;
  }
}

TEST(Preprocess, TrimsAndFiltersSingleEndReads) {
  TempDir dir;
  const std::string input = dir.path("in.fastq");
  const std::string output = dir.path("out.fastq");
  // The last base is C, so poly-G trimming of the read with 14 G added stops exactly at the end of
  // the insert.
  const std::string insert = "ACGTTGCAACGTTGCAACGTTC";  // 22 bases
  tolp_test::write_file(
      input, tolp_test::fastq_text({
                 Read("adapter", insert + kAdapter1.substr(0, 20), std::string(42, 'I')),
                 Read("low end", insert + "ACGTAC", std::string(22, 'I') + "######"),
                 Read("short", "ACGTACGTAC", std::string(10, 'I')),
                 Read("many N", insert.substr(0, 16) + "NNNNNN", std::string(22, 'I')),
                 Read("poly-G", insert + std::string(14, 'G'), std::string(36, 'I')),
             }));
  PreprocessSettings settings;
  // Only 13 bases of the adapter are given, but the read carries 20. All 20 must go, because a
  // match removes everything from its start to the end of the read.
  settings.adapter = {kAdapter1.substr(0, 13)};
  settings.max_n = 0.25;  // 6 of 22 is more
  settings.poly_g = true;
  const PreprocessResult result =
      tolp_internal::preprocess_reads({input}, {output}, {}, settings, 1);
  // In Phred+33, `I` is quality 40 and `#` is quality 2, so the default cutoff takes the six `#`
  // bases and nothing else. The reads that stay keep their input order.
  EXPECT_EQ(tolp_test::read_file(output),
            tolp_test::fastq_text({Read("adapter", insert, std::string(22, 'I')),
                                   Read("low end", insert, std::string(22, 'I')),
                                   Read("poly-G", insert, std::string(22, 'I'))}));
  EXPECT_FALSE(result.paired);
  EXPECT_EQ(result.records.input, 5u);
  EXPECT_EQ(result.records.output, 3u);
  EXPECT_EQ(result.records.too_short, 1u);
  EXPECT_EQ(result.records.too_many_n, 1u);
  // Stops the test here on a wrong size, since indexing an empty vector below would be undefined.
  ASSERT_EQ(result.mates.size(), 1u);
  const auto& mate = result.mates[0];
  EXPECT_EQ(mate.reads_in, 5u);
  EXPECT_EQ(mate.bases_in, 42u + 28 + 10 + 22 + 36);
  EXPECT_EQ(mate.reads_out, 3u);
  // Three reads of 22 bases. Every base that came in is accounted for: 66 written, 40 trimmed (14
  // + 6 + 20) and 32 in the two dropped reads (10 + 22) make the 138 of `bases_in`.
  EXPECT_EQ(mate.bases_out, 66u);
  EXPECT_EQ(mate.unpaired_reads, 0u);
  using tolp_internal::kTrimStepCount;
  // Both tables follow the order of the trim steps: 14 bases of poly-G, 6 of low quality at the 3'
  // end and 20 of adapter. Entries not listed are zero. A change in the order of the steps must be
  // made here too.
  const uint64_t reads[kTrimStepCount] = {1, 0, 1, 1, 0};
  const uint64_t bases[kTrimStepCount] = {14, 0, 6, 20, 0};
  for (size_t s = 0; s < kTrimStepCount; ++s) {
    EXPECT_EQ(mate.steps[s].reads, reads[s]) << tolp_internal::kTrimStepNames[s];
    EXPECT_EQ(mate.steps[s].bases, bases[s]) << tolp_internal::kTrimStepNames[s];
  }
  ASSERT_EQ(result.adapters.size(), 1u);
  ASSERT_EQ(result.adapters[0].size(), 1u);
  // The sequence has 20 bases where the setting has 13, so it comes from what was cut off the
  // read, not from the setting.
  EXPECT_EQ(result.adapters[0][0].sequence, kAdapter1.substr(0, 20));
  EXPECT_EQ(result.adapters[0][0].reads, 1u);
}

// Pairs of 100-base mates from fragments of 40 to 300 bases, with
// sequencing errors, low-quality ends, poly-G tails and N scattered in, and
// now and then an R2 too poor to overlap its mate, whose adapter R1 shows.
void write_generated_pairs(const std::string& r1, const std::string& r2, size_t n) {
  const size_t length = 100;
  // A fixed start gives the same pairs in each run, which the tests need to expect every filter
  // and step to be hit. Each call of `next` moves the state on, so adding, removing or reordering
  // calls changes all the data after it.
  uint32_t state = 12345;
  const auto next = [&state](uint32_t range) {
    // A linear congruential generator that wraps at 32 bits. The lowest bits of such a generator
    // repeat after short periods, so the shift drops eight of them before the remainder is taken.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  };
  const auto bases = [&next](size_t count) {
    std::string s(count, 'A');
    for (char& b : s) b = "ACGT"[next(4)];
    return s;
  };
  std::vector<Read> reads1, reads2;
  for (size_t i = 0; i < n; ++i) {
    // `next(260)` gives 0 to 259, so inserts have 40 to 299 bases. Those below 100 make the mates
    // read through into the adapters: with 40 bases, R1 is 40 of insert, 34 of adapter and 26
    // random ones.
    const std::string insert = bases(40 + next(260));
    std::string s1 = (insert + kAdapter1 + bases(length)).substr(0, length);
    // R2 reads the fragment from its other end, hence the reverse complement, followed by its own
    // adapter. The random bases at the end make sure that there are always 100 to take.
    std::string s2 = (tolp::reverse_complement(insert) + kAdapter2 + bases(length)).substr(0, length);
    std::string q1(length, 'I'), q2(length, 'I');
    for (std::string* s : {&s1, &s2}) {
      if (next(10) == 0) (*s)[next(length)] = 'N';
      // The new base is drawn from all four, so one time in four it equals the old one and nothing
      // changes.
      if (next(5) == 0) (*s)[next(length)] = "ACGT"[next(4)];
    }
    if (next(6) == 0) s2.replace(length - 30, 30, std::string(30, 'G'));
    // Comes after the edits above and wipes them out, so such an R2 has no poly-G tail left and
    // shares no insert with R1.
    if (next(15) == 0) s2 = bases(length);
    if (next(4) == 0) q1.replace(length - 20, 20, std::string(20, '#'));
    if (next(8) == 0) q2.replace(0, 5, std::string(5, '#'));
    if (next(7) == 0) q2.replace(length - 15, 15, std::string(15, '#'));
    // Comes last so that it covers the whole of R1. Quality trimming then leaves R1 too little to
    // keep, while its R2 may still be good enough for the unpaired output.
    if (next(20) == 0) q1.assign(length, '#');
    const std::string name = "pair" + std::to_string(i);
    reads1.emplace_back(name, s1, q1);
    reads2.emplace_back(name, s2, q2);
  }
  tolp_test::write_file(r1, tolp_test::fastq_text(reads1));
  tolp_test::write_file(r2, tolp_test::fastq_text(reads2));
}

// Every count of a result as text, for comparing whole results.
std::string describe(const PreprocessResult& result) {
  // The comparisons between thread counts see only what is printed here, so a count added to the
  // result has to be added here as well.
  std::ostringstream out;
  const auto& records = result.records;
  out << result.paired << " records " << records.input << " " << records.output << " "
      << records.too_short << " " << records.too_long << " " << records.too_many_n << " "
      << records.low_complexity << "\n";
  for (size_t m = 0; m < result.mates.size(); ++m) {
    const auto& mate = result.mates[m];
    out << "mate " << m << ": " << mate.reads_in << " " << mate.bases_in << " " << mate.reads_out
        << " " << mate.bases_out << " " << mate.unpaired_reads << " " << mate.unpaired_bases
        << " umi " << mate.umi_reads;
    for (const auto& step : mate.steps) out << " | " << step.reads << " " << step.bases;
    out << "\n";
    // `adapters` is indexed by mate, so it must have an entry for each of `mates`, even if that
    // entry is an empty list.
    for (const auto& tail : result.adapters[m]) out << tail.sequence << " " << tail.reads << "\n";
  }
  return out.str();
}

uint64_t total_bases(const std::vector<Read>& reads) {
  uint64_t sum = 0;
  for (const Read& read : reads) sum += read.sequence.size();
  return sum;
}

// The order of the members matters: `dir` must be built before the paths that are made from it,
// and the paths before the constructor's body writes the inputs. The second output ends in `.gz`,
// so one mate of each run goes through compressed output.
struct PairedRun {
  TempDir dir;
  std::vector<std::string> input{dir.path("r1.fastq"), dir.path("r2.fastq")};
  std::vector<std::string> output{dir.path("o1.fastq"), dir.path("o2.fastq.gz")};
  std::vector<std::string> unpaired{dir.path("u1.fastq"), dir.path("u2.fastq")};
  explicit PairedRun(size_t pairs) { write_generated_pairs(input[0], input[1], pairs); }
};

PreprocessSettings pair_settings() {
  PreprocessSettings settings;
  // The 13 bases are the same for both mates.
  settings.adapter = {kAdapter1.substr(0, 13), kAdapter2.substr(0, 13)};
  settings.poly_g = true;
  // Above the quality 2 of the five `#` that some R2 begin with, so the 5' step has work to do.
  settings.quality_cutoff_5 = 10;
  settings.min_length = 30;
  // A single N left after trimming is enough to drop a read.
  settings.max_n = 0;
  return settings;
}

TEST(Preprocess, PairedCountsAddUpAndMatchTheOutputs) {
  PairedRun run(2000);
  const PreprocessResult result = tolp_internal::preprocess_reads(
      run.input, run.output, run.unpaired, pair_settings(), 1);
  const auto& records = result.records;
  EXPECT_TRUE(result.paired);
  EXPECT_EQ(records.input, 2000u);
  // The sum leaves out `too_long` and `low_complexity`, so it holds only while `pair_settings`
  // leaves both of those filters off.
  EXPECT_EQ(records.input, records.output + records.too_short + records.too_many_n);
  // The fixture is made to exercise every filter and every step.
  EXPECT_GT(records.output, 0u);
  EXPECT_GT(records.too_short, 0u);
  EXPECT_GT(records.too_many_n, 0u);
  const auto out1 = tolp_test::read_all(run.output[0]);
  const auto out2 = tolp_test::read_all(run.output[1]);
  // The sizes must agree before the loop uses one index for both files. Equal names at each
  // position show that a pair is kept or dropped as a whole in the paired outputs.
  ASSERT_EQ(out1.size(), out2.size());
  for (size_t i = 0; i < out1.size(); ++i) ASSERT_EQ(out1[i].name, out2[i].name);
  for (size_t m = 0; m < 2; ++m) {
    const auto& mate = result.mates[m];
    const auto written = tolp_test::read_all(run.output[m]);
    const auto apart = tolp_test::read_all(run.unpaired[m]);
    EXPECT_EQ(mate.reads_in, 2000u);
    EXPECT_EQ(mate.bases_in, 200000u);
    // Reads that lost their mate are counted in `unpaired_reads` and not here, which is why both
    // mates have the same count.
    EXPECT_EQ(mate.reads_out, records.output);
    EXPECT_EQ(mate.reads_out, written.size());
    EXPECT_EQ(mate.bases_out, total_bases(written));
    EXPECT_EQ(mate.unpaired_reads, apart.size());
    EXPECT_EQ(mate.unpaired_bases, total_bases(apart));
    EXPECT_GT(mate.unpaired_reads, 0u);
    uint64_t removed = 0;
    for (const auto& step : mate.steps) removed += step.bases;
    // Dropped mates were trimmed too, so what is left is at least what
    // was written.
    EXPECT_GE(mate.bases_in - removed, mate.bases_out + mate.unpaired_bases);
    // Every step these settings turn on.
    for (const size_t s : {tolp_internal::kPolyG, tolp_internal::kQuality5,
                           tolp_internal::kQuality3, tolp_internal::kAdapter,
                           tolp_internal::kReadThrough}) {
      if (m == 0 && s == tolp_internal::kPolyG) continue;  // only R2 has poly-G tails
      EXPECT_GT(mate.steps[s].reads, 0u) << m << " " << tolp_internal::kTrimStepNames[s];
    }
  }
  // Read-through finds the adapters without being told them.
  ASSERT_EQ(result.adapters.size(), 2u);
  ASSERT_FALSE(result.adapters[0].empty());
  ASSERT_FALSE(result.adapters[1].empty());
  // Both settings hold the same 13 bases, so only bases 14 to 20 show that each mate reports its
  // own adapter.
  EXPECT_EQ(result.adapters[0][0].sequence, kAdapter1.substr(0, 20));
  EXPECT_EQ(result.adapters[1][0].sequence, kAdapter2.substr(0, 20));
  EXPECT_LE(result.adapters[0].size(), tolp_internal::kReportedTails);
}

TEST(Preprocess, WithoutFiltersEveryTrimmedBaseIsAccountedFor) {
  PairedRun run(500);
  PreprocessSettings settings = pair_settings();
  // With no adapter given, adapters can only be found by the overlap of the mates. Their bases
  // then count under read-through, and the adapter step must stay at zero.
  settings.adapter.clear();
  // No limit drops a read any more, so even one trimmed down to nothing is written and all 500
  // pairs come out.
  settings.min_length = 0;
  settings.max_n = kOff;
  const PreprocessResult result =
      tolp_internal::preprocess_reads(run.input, run.output, {}, settings, 1);
  EXPECT_EQ(result.records.output, 500u);
  for (size_t m = 0; m < 2; ++m) {
    const auto& mate = result.mates[m];
    uint64_t removed = 0;
    for (const auto& step : mate.steps) removed += step.bases;
    // An equality, where the test with filters can only ask for at least as many: no trimmed read
    // is lost here, so input less removed bases is exactly the output.
    EXPECT_EQ(mate.bases_in - removed, mate.bases_out) << m;
    EXPECT_EQ(mate.bases_out, total_bases(tolp_test::read_all(run.output[m]))) << m;
    EXPECT_EQ(mate.steps[tolp_internal::kAdapter].reads, 0u);
  }
}

TEST(Preprocess, GivesTheSameOutputsAndCountsAtEveryThreadCount) {
  // Needs a name: an unnamed object would be destroyed at the end of this statement and put the
  // old block size back before the runs. With 97 reads to a block, 3000 pairs make 31 blocks, the
  // last one holding 90.
  const SmallBlocks blocks(97);
  PairedRun run(3000);
  std::vector<std::string> all = run.output;
  all.insert(all.end(), run.unpaired.begin(), run.unpaired.end());
  const PreprocessResult serial =
      tolp_internal::preprocess_reads(run.input, run.output, run.unpaired, pair_settings(), 1);
  // Taken before the loop, which clears these files and writes them again.
  const tolp_test::Snapshot expected = tolp_test::snapshot(all);
  for (int threads : {2, 8}) {
    // Without this, files left by the run before could pass for the output of a run that wrote
    // nothing.
    tolp_test::clear_outputs(all);
    const PreprocessResult parallel = tolp_internal::preprocess_reads(
        run.input, run.output, run.unpaired, pair_settings(), threads);
    EXPECT_EQ(describe(parallel), describe(serial)) << threads << " threads";
    EXPECT_TRUE(tolp_test::snapshot(all) == expected) << threads << " threads";
  }
}

// pair_settings with a UMI from R1 and every other step and filter on.
PreprocessSettings umi_and_fixed_settings() {
  PreprocessSettings settings = pair_settings();
  // Skips one base of R1 and takes the next six, so R1 loses seven bases at its start.
  settings.umi = {UmiSource::r1, 6, 1, ""};
  settings.trim_front = {2, 0};
  settings.trim_tail = {0, 3};
  // The fixed cuts leave 100 - 7 - 2 = 91 bases of R1 and 100 - 3 = 97 of R2. Both are above 85,
  // so a pair that no other step shortens is too long.
  settings.max_length = 85;
  // Random bases change from one to the next 3 times in 4: about one
  // read in eight of 100 bases falls below 0.7.
  settings.low_complexity = 0.7;
  return settings;
}

TEST(Preprocess, UmisFixedCutsAndEveryFilterAddUpAndGoIntoBothMatesNames) {
  PairedRun run(2000);
  const PreprocessResult result = tolp_internal::preprocess_reads(
      run.input, run.output, run.unpaired, umi_and_fixed_settings(), 1);
  const auto& records = result.records;
  EXPECT_EQ(records.input, records.output + records.too_short + records.too_long +
                               records.too_many_n + records.low_complexity);
  // The sum above would also hold with a filter that never acts, so each outcome must occur at
  // least once.
  for (const uint64_t reason : {records.output, records.too_short, records.too_long,
                                records.too_many_n, records.low_complexity})
    EXPECT_GT(reason, 0u);
  // Each written read's name is its input name with R1's bases 2 to 7.
  const auto input1 = tolp_test::read_all(run.input[0]);
  std::vector<std::string> umi_names;
  for (const Read& read : input1) umi_names.push_back(read.name + "_" + read.sequence.substr(1, 6));
  // Searches all the names instead of comparing by position, because dropped pairs leave gaps
  // between input and output.
  const auto named = [&umi_names](const Read& read) {
    return std::find(umi_names.begin(), umi_names.end(), read.name) != umi_names.end();
  };
  const auto out1 = tolp_test::read_all(run.output[0]);
  const auto out2 = tolp_test::read_all(run.output[1]);
  ASSERT_EQ(out1.size(), out2.size());
  for (size_t i = 0; i < out1.size(); ++i) {
    ASSERT_TRUE(named(out1[i])) << out1[i].name;
    // R2 must carry the UMI taken from R1, as its own bases are not used for it.
    ASSERT_EQ(out2[i].name, out1[i].name);
  }
  for (const std::string& path : run.unpaired)
    for (const Read& read : tolp_test::read_all(path)) ASSERT_TRUE(named(read)) << read.name;
  // The 7 is one skipped base and six of UMI. The values are per read and apply to dropped reads
  // too, so the totals are exact multiples: 2000 x 7 = 14000 bases for the UMI step of R1.
  const uint64_t steps[2][3] = {{7, 2, 0}, {0, 0, 3}};  // umi, front, tail bases per read
  for (size_t m = 0; m < 2; ++m) {
    const auto& mate = result.mates[m];
    // Counted for both mates, though the bases come from R1 alone: each R2 gets the UMI in its
    // name.
    EXPECT_EQ(mate.umi_reads, 2000u) << m;
    EXPECT_EQ(mate.steps[tolp_internal::kUmi].bases, 2000u * steps[m][0]) << m;
    EXPECT_EQ(mate.steps[tolp_internal::kFront].bases, 2000u * steps[m][1]) << m;
    EXPECT_EQ(mate.steps[tolp_internal::kTail].bases, 2000u * steps[m][2]) << m;
    uint64_t removed = 0;
    for (const auto& step : mate.steps) removed += step.bases;
    EXPECT_GE(mate.bases_in - removed, mate.bases_out + mate.unpaired_bases) << m;
  }
}

TEST(Preprocess, GivesTheSameOutputsAndCountsAtEveryThreadCountWithUmisAndFixedCuts) {
  const SmallBlocks blocks(97);
  PairedRun run(3000);
  std::vector<std::string> all = run.output;
  all.insert(all.end(), run.unpaired.begin(), run.unpaired.end());
  // The run with one thread is the reference. UMIs change the names as well as the bases, so this
  // also covers names built in parallel.
  const PreprocessResult serial = tolp_internal::preprocess_reads(
      run.input, run.output, run.unpaired, umi_and_fixed_settings(), 1);
  const tolp_test::Snapshot expected = tolp_test::snapshot(all);
  for (int threads : {2, 8}) {
    tolp_test::clear_outputs(all);
    const PreprocessResult parallel = tolp_internal::preprocess_reads(
        run.input, run.output, run.unpaired, umi_and_fixed_settings(), threads);
    EXPECT_EQ(describe(parallel), describe(serial)) << threads << " threads";
    EXPECT_TRUE(tolp_test::snapshot(all) == expected) << threads << " threads";
  }
}

// Index reads of the generated pairs: "pair<i> 3:N:0" with 8 bases.
std::vector<Read> index_reads(size_t n) {
  std::vector<Read> reads;
  for (size_t i = 0; i < n; ++i) {
    std::string bases = "ACGTACGT";
    // Rotates by the record number so that neighbours differ and a slip of one record gives a
    // wrong UMI. Record 1 has CGTACGTA. The eight bases repeat after four, so records 1 and 5 have
    // the same sequence.
    std::rotate(bases.begin(), bases.begin() + static_cast<std::ptrdiff_t>(i % 8), bases.end());
    // The mates are named just "pair<i>", so the check of names has to ignore what follows the
    // space.
    reads.emplace_back("pair" + std::to_string(i) + " 3:N:0", bases, std::string(8, 'I'));
  }
  return reads;
}

TEST(Preprocess, TakesTheUmiFromIndexReadsReadInStepWithTheMates) {
  PairedRun run(300);
  const std::string index = run.dir.path("i1.fastq");
  std::vector<Read> reads = index_reads(300);
  tolp_test::write_file(index, tolp_test::fastq_text(reads));
  PreprocessSettings settings = pair_settings();
  const PreprocessResult plain =
      tolp_internal::preprocess_reads(run.input, run.output, {}, settings, 1);
  // Read into memory now, because the run with the UMI writes to the same output paths.
  const std::vector<Read> plain1 = tolp_test::read_all(run.output[0]);
  settings.umi = {UmiSource::index, 6, 2, index};
  const PreprocessResult with_umi =
      tolp_internal::preprocess_reads(run.input, run.output, {}, settings, 2);
  // The same reads, cut the same; only their names carry the UMI.
  EXPECT_EQ(with_umi.records.output, plain.records.output);
  const std::vector<Read> umi1 = tolp_test::read_all(run.output[0]);
  const std::vector<Read> umi2 = tolp_test::read_all(run.output[1]);
  ASSERT_EQ(umi1.size(), plain1.size());
  for (size_t i = 0; i < umi1.size(); ++i) {
    // Dropped pairs make the position in the output differ from the record number, so the number
    // is taken from the name, after the four letters of "pair". For pair 1, skipping two bases of
    // CGTACGTA and taking six gives the name "pair1_TACGTA".
    const size_t pair = std::stoul(plain1[i].name.substr(4));
    EXPECT_EQ(umi1[i].name, plain1[i].name + "_" + reads[pair].sequence.substr(2, 6));
    EXPECT_EQ(umi2[i].name, umi1[i].name);
    EXPECT_EQ(umi1[i].sequence, plain1[i].sequence);
  }
  for (size_t m = 0; m < 2; ++m) {
    EXPECT_EQ(with_umi.mates[m].umi_reads, 300u);
    // The UMI comes from the index file, so no base of either mate may be removed for it.
    EXPECT_EQ(with_umi.mates[m].steps[tolp_internal::kUmi].bases, 0u);
  }

  // Out of step: a name that disagrees, or index reads that end early.
  reads[7].name = "other7";
  tolp_test::write_file(index, tolp_test::fastq_text(reads));
  const std::string disagree = tolp_test::error_of(
      [&] { tolp_internal::preprocess_reads(run.input, run.output, {}, settings, 1); });
  EXPECT_NE(disagree.find("mates out of step at record 8"), std::string::npos) << disagree;
  EXPECT_NE(disagree.find(index), std::string::npos) << disagree;
  // With the check off, the wrong name is accepted, since the number of records still agrees.
  settings.check_pairs = false;
  EXPECT_EQ(tolp_test::error_of(
                [&] { tolp_internal::preprocess_reads(run.input, run.output, {}, settings, 1); }),
            "<no error>");
  settings.check_pairs = true;
  // Built anew, which also undoes the changed name. Only the missing record 300 can cause the
  // error now.
  reads = index_reads(299);
  tolp_test::write_file(index, tolp_test::fastq_text(reads));
  const std::string ended = tolp_test::error_of(
      [&] { tolp_internal::preprocess_reads(run.input, run.output, {}, settings, 1); });
  EXPECT_NE(ended.find(index + " has ended"), std::string::npos) << ended;
}

TEST(Preprocess, CreatesEveryOutputEvenWhenNothingIsKept) {
  PairedRun run(50);
  PreprocessSettings settings = pair_settings();
  // No read has more than 100 bases, so every pair fails, and neither mate qualifies for the
  // unpaired outputs.
  settings.min_length = 1000;
  for (int threads : {1, 4}) {
    const PreprocessResult result = tolp_internal::preprocess_reads(
        run.input, run.output, run.unpaired, settings, threads);
    // Counts pairs, not mates: 50 and not 100.
    EXPECT_EQ(result.records.too_short, 50u);
    for (const std::string& path : {run.output[0], run.output[1], run.unpaired[0],
                                    run.unpaired[1]}) {
      EXPECT_TRUE(tolp_test::file_exists(path)) << path;
      // All four files must be readable and hold no records, the compressed one included.
      EXPECT_TRUE(tolp_test::read_all(path).empty()) << path;
    }
  }
}

}  // namespace
