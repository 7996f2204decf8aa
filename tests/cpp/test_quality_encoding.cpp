// Quality encodings of FASTQ text inputs: the encoding found from the
// first records, Phred+64 made Phred+33 byte for byte, bytes below the
// Phred+64 range failing with their line, and the encoding given by the
// option store, for every text compression and not for containers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/options.h"
#include "io/file_descriptor.h"
#include "io/input_reader.h"
#include "io/quality_offset_reader.h"
#include "support/compression.h"
#include "support/error_of.h"
#include "support/read_outcome.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_internal::QualityEncoding;
using tolp_internal::QualityEncodingScope;
using tolp_test::read_outcome;
using tolp_test::ReadOutcome;
using tolp_test::TempDir;

// Reads of one base per quality character, named r0, r1, ...
std::vector<Read> reads_of(const std::vector<std::string>& qualities) {
  std::vector<Read> reads;
  for (const std::string& quality : qualities)
    reads.push_back({"r" + std::to_string(reads.size()), std::string(quality.size(), 'A'),
                     quality});
  return reads;
}

// The same reads with every quality byte moved by `shift`.
std::vector<Read> shifted(std::vector<Read> reads, int shift) {
  for (Read& read : reads)
    for (char& c : read.quality) c = static_cast<char>(c + shift);
  return reads;
}

// `path` with its file name only, as the cases write it.
std::string with_path_named(std::string message, const std::string& path) {
  for (size_t at; (at = message.find(path)) != std::string::npos;)
    message.replace(at, path.size(), "PATH");
  return message;
}

TEST(QualityEncoding, FoundFromTheFirstRecordsOnlyWithEvidence) {
  const struct {
    const char* name;
    std::vector<std::string> qualities;
    QualityEncoding expected;
  } cases[] = {
      {"Phred+33 of every score", {"!#5?IJ", "+,-./0"}, QualityEncoding::phred33},
      {"Phred+33, only high scores", {"AAAJJJ", "IIIIII"}, QualityEncoding::phred33},
      {"Phred+33 from '@' to Q42", {"@@@KKK"}, QualityEncoding::phred33},
      {"Phred+33 from ';' to Q42", {";;;JJK"}, QualityEncoding::phred33},
      {"too short to tell", {"AAAJ"}, QualityEncoding::phred33},
      {"one low byte among Phred+64 ones", {"hhhhhh", "hh:hhh"}, QualityEncoding::phred33},
      {"Phred+64 of Illumina 1.5", {"BBBhhh", "Tdgh]a"}, QualityEncoding::phred64},
      {"Phred+64 from score 0", {"@@@hhh"}, QualityEncoding::phred64},
      {"Phred+64, one above 'K' is enough", {"BBBL"}, QualityEncoding::phred64},
      {"Solexa+64 with scores below 0", {";;<hhh"}, QualityEncoding::phred64},
      {"no reads", {}, QualityEncoding::phred33},
      {"reads without bases", {"", ""}, QualityEncoding::phred33},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tolp_internal::detected_quality_encoding(reads_of(c.qualities)), c.expected);
  }
}

TEST(QualityEncoding, Phred64BecomesPhred33ByteForByte) {
  std::string every;
  for (int c = '@'; c <= '~'; ++c) every += static_cast<char>(c);
  std::vector<Read> reads = reads_of({every, "", ";<=>?@A"});
  tolp_internal::convert_phred64(reads, 0, 0, "in.fq", "as quality_encoding says");
  ASSERT_EQ(reads.size(), 3u);
  std::string expected;
  for (int c = '!'; c <= '_'; ++c) expected += static_cast<char>(c);
  EXPECT_EQ(reads[0].quality, expected);
  EXPECT_EQ(reads[1].quality, "");
  // Solexa's scores -5 to -1 become 0, the lowest Phred+33 holds.
  EXPECT_EQ(reads[2].quality, "!!!!!!\"");
  EXPECT_EQ(reads[2].sequence, "AAAAAAA");
}

TEST(QualityEncoding, ByteBelowThePhred64RangeFailsWithItsLine) {
  const struct {
    std::vector<std::string> qualities;
    size_t from;
    uint64_t first_record;
    size_t kept;
    std::string error;
  } cases[] = {
      {{"hh", "h:", "hh"}, 0, 0, 1,
       "FASTQ quality character ':' is below the Phred+64 range; the input is read as "
       "Phred+64, how (in.fq, line 8)"},
      {{"hh", "hh", "!h"}, 1, 10, 2,
       "FASTQ quality character '!' is below the Phred+64 range; the input is read as "
       "Phred+64, how (in.fq, line 48)"},
      {{"h\th"}, 0, 0, 0,
       "FASTQ quality character byte 9 is below the Phred+64 range; the input is read as "
       "Phred+64, how (in.fq, line 4)"},
  };
  for (const auto& c : cases) {
    std::vector<Read> reads = reads_of(c.qualities);
    try {
      tolp_internal::convert_phred64(reads, c.from, c.first_record, "in.fq", "how");
      ADD_FAILURE() << "no error for " << c.error;
    } catch (const tolp_internal::FormatError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
      EXPECT_EQ(e.path(), "in.fq");
    }
    // The reads before the faulty one stay, converted from `from` on.
    ASSERT_EQ(reads.size(), c.kept);
    for (size_t i = c.from; i < c.kept; ++i) EXPECT_EQ(reads[i].quality, "II");
  }
}

struct TextEncoding {
  const char* ending;
  std::string (*encode)(const std::string&);
};

std::string as_is(const std::string& text) { return text; }
std::string gzip(const std::string& text) { return tolp_test::gzip_member(text); }
std::string zstd(const std::string& text) { return tolp_test::zstd_frame(text); }

const TextEncoding kTextEncodings[] = {
    {".fq", as_is}, {".fastq.gz", gzip}, {".fastq.zst", zstd}, {".txt", gzip}};

// Reads a FASTQ file of `reads` in every text encoding, in blocks of each
// size, with the option at `encoding`; every outcome must be `expected`
// (with PATH for the file's path in its message).
void expect_read_as(const std::vector<Read>& reads, QualityEncoding encoding,
                    const ReadOutcome& expected, const std::string& extra_text = "") {
  TempDir dir;
  const QualityEncodingScope scope(encoding);
  for (const TextEncoding& text : kTextEncodings) {
    const std::string path = dir.path(std::string("in") + text.ending);
    tolp_test::write_file(path, text.encode(tolp_test::fastq_text(reads) + extra_text));
    for (size_t block : {1, 7, 65535}) {
      for (bool parallel : {false, true}) {
        SCOPED_TRACE(std::string(text.ending) + " blocks of " + std::to_string(block) +
                     (parallel ? " parallel" : ""));
        ReadOutcome outcome = read_outcome(path, parallel, block);
        outcome.error = with_path_named(outcome.error, path);
        EXPECT_EQ(outcome, expected);
      }
    }
  }
}

// Reads of an Illumina 1.5 file in Phred+33: scores 2 to 40.
std::vector<Read> phred33_reads(size_t n) {
  std::vector<std::string> qualities;
  for (size_t i = 0; i < n; ++i) {
    std::string quality;
    for (size_t k = 0; k < 12; ++k) quality += static_cast<char>('#' + (i * 7 + k * 5) % 39);
    qualities.push_back(quality);
  }
  return reads_of(qualities);
}

TEST(QualityEncoding, Phred64InputsReadAsTheirPhred33Reads) {
  const std::vector<Read> phred33 = phred33_reads(40);
  const std::vector<Read> phred64 = shifted(phred33, 31);
  expect_read_as(phred64, QualityEncoding::automatic, {phred33, ""});
  expect_read_as(phred64, QualityEncoding::phred64, {phred33, ""});
  // Given as Phred+33, the bytes stay as they are; a Phred+33 input found
  // to be one is left alone too.
  expect_read_as(phred64, QualityEncoding::phred33, {phred64, ""});
  expect_read_as(phred33, QualityEncoding::automatic, {phred33, ""});
  expect_read_as({}, QualityEncoding::automatic, {{}, ""});
}

TEST(QualityEncoding, MixedOrMisnamedInputsFailAtTheirFirstLowByte) {
  // The first records decide: past them, a byte below ';' is a fault.
  std::vector<Read> reads = shifted(phred33_reads(tolp_internal::kEncodingSampleReads + 5), 31);
  std::vector<Read> expected = shifted(reads, -31);
  reads[tolp_internal::kEncodingSampleReads + 2].quality[3] = '5';
  expected.resize(tolp_internal::kEncodingSampleReads + 2);
  expect_read_as(reads, QualityEncoding::automatic,
                 {expected,
                  "FASTQ quality character '5' is below the Phred+64 range; the input is read "
                  "as Phred+64, as its first records show (PATH, line 40012)"});
  // Within the first records, that byte makes the input Phred+33.
  std::vector<Read> early = shifted(phred33_reads(30), 31);
  early[20].quality[0] = '5';
  expect_read_as(early, QualityEncoding::automatic, {early, ""});
  // A Phred+33 input given as Phred+64 fails at its first byte below ';'.
  const std::vector<Read> phred33 = phred33_reads(30);
  expect_read_as(phred33, QualityEncoding::phred64,
                 {{},
                  "FASTQ quality character '#' is below the Phred+64 range; the input is read "
                  "as Phred+64, as quality_encoding says (PATH, line 4)"});
}

TEST(QualityEncoding, TextFaultsStayWhereTheyAreAfterConvertedReads) {
  const std::vector<Read> phred33 = phred33_reads(12);
  const std::vector<Read> phred64 = shifted(phred33, 31);
  // A cut record after the reads: they come out converted, then the fault.
  expect_read_as(phred64, QualityEncoding::automatic,
                 {phred33, "Incomplete FASTQ record at end of file (PATH, line 50)"},
                 "@cut\nACGT\n");
  expect_read_as(phred64, QualityEncoding::automatic,
                 {phred33, "FASTQ separator line does not start with '+' (PATH, line 51)"},
                 "@bad\nA\n-\nh\n");
}

// A pipe's writer may wait for the reads it wrote to be taken: the first
// block decides, and nothing past it is waited for.
TEST(QualityEncoding, AStreamIsDecidedFromItsFirstBlockWithoutReadingAhead) {
  TempDir dir;
  const std::string path = dir.path("pipe.fastq");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  tolp_internal::FileDescriptor both(::open(path.c_str(), O_RDWR));
  ASSERT_TRUE(both.is_open());
  const std::vector<Read> phred33 = phred33_reads(20);
  const std::string text = tolp_test::fastq_text(shifted(phred33, 31));
  ASSERT_TRUE(tolp_internal::write_all(both.get(), text.data(), text.size()));
  tolp_internal::InputReader reader(path);
  std::vector<Read> block;
  reader->read_block(block, 5);
  EXPECT_EQ(block, std::vector<Read>(phred33.begin(), phred33.begin() + 5));
  reader->read_block(block, 15);
  EXPECT_EQ(block, std::vector<Read>(phred33.begin() + 5, phred33.end()));
}

TEST(QualityEncoding, ContainersAndFastaAreReadAsStored) {
  TempDir dir;
  const std::vector<Read> phred64 = shifted(phred33_reads(20), 31);
  const QualityEncodingScope scope(QualityEncoding::phred64);
  const std::string container = dir.path("in.tolp");
  tolp_test::write_reads(container, phred64);
  EXPECT_EQ(read_outcome(container, false, 1000), (ReadOutcome{phred64, ""}));
  const std::string fasta = dir.path("in.fa");
  tolp_test::write_file(fasta, ">r0\nACGT\n");
  EXPECT_EQ(read_outcome(fasta, false, 1000), (ReadOutcome{{{"r0", "ACGT", ""}}, ""}));
}

TEST(QualityEncoding, OptionStoreKeepsCodesAndScopesRestore) {
  const int before = tolp_options("quality_encoding", 0, false);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(tolp_options("quality_encoding", 64, true), 0);
  EXPECT_EQ(tolp_internal::quality_encoding_option(), QualityEncoding::phred64);
  {
    const QualityEncodingScope scope(QualityEncoding::phred33);
    EXPECT_EQ(tolp_options("quality_encoding", 0, false), 33);
  }
  EXPECT_EQ(tolp_options("quality_encoding", 0, false), 64);
  EXPECT_EQ(tolp_test::error_of([] { tolp_options("quality_encoding", 32, true); }),
            "quality_encoding must be 0 (auto), 33 (phred33) or 64 (phred64)");
  EXPECT_EQ(tolp_options("quality_encoding", 0, true), 64);
  EXPECT_EQ(tolp_internal::quality_encoding_named("phred64"), QualityEncoding::phred64);
  EXPECT_EQ(std::string(tolp_internal::quality_encoding_name(QualityEncoding::automatic)),
            "auto");
  EXPECT_EQ(tolp_test::error_of([] { tolp_internal::quality_encoding_named("solexa"); }),
            "quality_encoding must be auto, phred33 or phred64, not solexa");
}

}  // namespace
