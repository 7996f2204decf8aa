// FASTA inputs and outputs: records read from every text encoding, faults
// named with their line, one-line records written, and operations that
// read qualities refusing FASTA inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/path_format.h"
#include "io/fastq_writer.h"
#include "io/input_reader.h"
#include "ops/quality_filter.h"
#include "ops/routing.h"
#include "support/compression.h"
#include "support/error_of.h"
#include "support/read_outcome.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_test::error_of;
using tolp_test::read_outcome;
using tolp_test::ReadOutcome;
using tolp_test::TempDir;
using tolp_test::write_file;

// Ties a path ending to the function that turns plain FASTA text into the bytes a file with that
// ending holds. The reading and the writing test both loop over the table of these, so a new entry
// is covered by both.
struct Encoding {
  const char* ending;
  std::string (*encode)(const std::string&);
};

// Also serves as a marker: the writer test compares against this function's address to find the
// uncompressed entry.
std::string as_is(const std::string& text) { return text; }
std::string gzip(const std::string& text) { return tolp_test::gzip_member(text); }
std::string zstd(const std::string& text) { return tolp_test::zstd_frame(text); }

// The endings differ in letter case and in the FASTA suffix on purpose, so the tests also cover
// how endings are matched.
const Encoding kEncodings[] = {{".fa", as_is}, {".FASTA.gz", gzip}, {".fna.zst", zstd}};

// Writes each text in each encoding and reads it back at several block sizes; records and error
// must match in all of them. Line numbers in the errors therefore count lines of the decoded text.
TEST(Fasta, EveryEncodingReadsTheSameRecordsAndFaults) {
  const struct {
    const char* name;
    // Texts with a NUL byte need the explicit length, since a string built from the bare literal
    // would end at the NUL. The count must follow edits: ">r1\nAC\n\0T\n" is 4 + 3 + 3 = 10 bytes.
    std::string text;
    // Holds the records delivered before a fault as well as the message. PATH stands for the real
    // path, which is known only at run time.
    ReadOutcome expected;
  } cases[] = {
      {"one line each", ">r1 first\nACGT\n>r2\nGG\n",
       {{{"r1 first", "ACGT", ""}, {"r2", "GG", ""}}, ""}},
      {"wrapped sequence joined", ">r1\nAC\nGT\nT\n>r2\nA",
       {{{"r1", "ACGTT", ""}, {"r2", "A", ""}}, ""}},
      {"CR LF line ends", ">r1 x\r\nAC\r\nGT\r\n", {{{"r1 x", "ACGT", ""}}, ""}},
      {"empty sequences", ">r1\n>r2\n\n>r3\nA\n",
       {{{"r1", "", ""}, {"r2", "", ""}, {"r3", "A", ""}}, ""}},
      {"empty lines at the end", ">r1\nAC\n\n\r\n", {{{"r1", "AC", ""}}, ""}},
      {"empty input", "", {{}, ""}},
      {"only empty lines", "\n\n", {{}, ""}},
      {"no '>' first", "ACGT\n>r1\nA\n",
       {{}, "FASTA input does not start with '>': ACGT (PATH, line 1)"}},
      {"empty line, then no '>'", "\nr1\n",
       {{}, "FASTA input does not start with '>': r1 (PATH, line 2)"}},
      {"header without a name", ">r1\nA\n> comment\nC\n",
       {{{"r1", "A", ""}}, "FASTA header without a name (PATH, line 3)"}},
      {"bare '>'", ">\nA\n", {{}, "FASTA header without a name (PATH, line 1)"}},
      {"NUL byte in a sequence", std::string(">r1\nA\n>r2\nA\0C\n", 14),
       {{{"r1", "A", ""}}, "NUL byte in FASTA record (PATH, line 4)"}},
      {"NUL byte in a later line of a wrapped sequence",
       std::string(">r1\nAC\n\nGT\nA\0\nCC\n", 17),
       {{}, "NUL byte in FASTA record (PATH, line 5)"}},
      {"NUL byte at the start of a wrapped line", std::string(">r1\nAC\n\0T\n", 10),
       {{}, "NUL byte in FASTA record (PATH, line 3)"}},
  };
  TempDir dir;
  for (const Encoding& encoding : kEncodings) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + encoding.ending);
      const std::string path = dir.path(std::string("in") + encoding.ending);
      write_file(path, encoding.encode(c.text));
      // Works on a copy because the same case runs again under the next ending, with another path.
      ReadOutcome expected = c.expected;
      const size_t at = expected.error.find("PATH");
      if (at != std::string::npos) expected.error.replace(at, 4, path);
      // A block of 1 puts a block boundary after each record, while 100 exceeds the record count
      // of any case, so neither records nor the fault may depend on the block size.
      for (size_t block : {1, 2, 100}) EXPECT_EQ(read_outcome(path, false, block), expected);
    }
  }
}

TEST(Fasta, FaultsAreFormatErrorsNamingTheFile) {
  TempDir dir;
  const std::string path = dir.path("bad.fa");
  // This is well-formed FASTQ; the .fa ending makes it be read as FASTA, where the leading '@' is
  // a fault.
  write_file(path, "@r1\nACGT\n+\nIIII\n");
  try {
    std::vector<Read> reads;
    tolp_internal::InputReader reader(path);
    reader->read_block(reads, 10);
    FAIL() << "no error";
  } catch (const tolp_internal::FormatError& error) {
    EXPECT_EQ(error.path(), path);
  }
}

TEST(Fasta, WritersPutEachSequenceOnOneLineInEveryEncoding) {
  // Only r1 has qualities, which FASTA output must drop, and r2 checks that an empty sequence
  // still gets its own empty line.
  const std::vector<Read> reads{{"r1 comment", "ACGT", "IIII"}, {"r2", "", ""}, {"r3", "GG", ""}};
  const std::string expected = ">r1 comment\nACGT\n>r2\n\n>r3\nGG\n";
  TempDir dir;
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.ending);
    const std::string path = dir.path(std::string("out") + encoding.ending);
    tolp_internal::FastqWriter writer(path, 3);
    writer.write_block(reads);
    // The file is read back only after close and then commit.
    writer.close();
    writer.commit();
    std::vector<Read> back = reads;
    for (Read& read : back) read.quality.clear();
    EXPECT_EQ(read_outcome(path, false, 10), (ReadOutcome{back, ""}));
    // Compressed bytes can't be compared with the plain text, so those encodings rely on the
    // read-back above.
    if (encoding.encode == as_is) EXPECT_EQ(tolp_test::read_file(path), expected);
  }
}

TEST(Fasta, PathFormatsFollowTheEndingBeforeTheCompression) {
  using tolp_internal::PathFormat;
  // Only the last ending counts once a compression suffix is set aside: "a.fa.fastq" is FASTQ.
  // Names without a known ending, such as "a.faa" or "fa" with no dot, fall back to FASTQ.
  const struct {
    const char* path;
    PathFormat format;
  } cases[] = {
      {"a.fa", PathFormat::fasta},           {"a.FASTA", PathFormat::fasta},
      {"a.Fna", PathFormat::fasta},          {"a.fa.gz", PathFormat::fasta_gzip},
      {"a.fasta.GZ", PathFormat::fasta_gzip}, {"a.fna.zst", PathFormat::fasta_zstd},
      {"a.fastq.gz", PathFormat::fastq_gzip}, {"a.fa.tolp", PathFormat::tolp_file},
      {"a.fa.fastq", PathFormat::fastq},     {"a.faa", PathFormat::fastq},
      {"fa", PathFormat::fastq},             {".fa.zst", PathFormat::fasta_zstd},
  };
  for (const auto& c : cases) EXPECT_EQ(tolp_internal::format_of(c.path), c.format) << c.path;
}

TEST(Fasta, QualityOperationsAndQualityOutputsRefuseFastaInputs) {
  TempDir dir;
  const std::string input = dir.path("in.fa");
  write_file(input, ">r1\nACGT\n");
  const std::string output = dir.path("out.fastq");
  try {
    tolp_internal::quality_filter({input}, {output}, 20, 0, 0, 1, true);
    FAIL() << "no error";
  } catch (const tolp_internal::ArgumentError& error) {
    EXPECT_EQ(std::string(error.what()),
              "quality filtering needs base qualities, and a FASTA input has no qualities: " +
                  input);
  }
  // A refused run must not leave an output behind.
  EXPECT_FALSE(tolp_test::file_exists(output));
  // Conversion keeps FASTA reads FASTA, at any thread count.
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    for (const char* name : {"out.fastq.gz", "out.tolp"}) {
      const std::string converted = dir.path(name);
      EXPECT_EQ(error_of([&] { run_tolp_convert({input}, {converted}, threads); }),
                "writing " + converted +
                    " needs base qualities, and a FASTA input has no qualities: " + input);
      EXPECT_FALSE(tolp_test::file_exists(converted));
    }
    const std::string fasta = dir.path("out.fa.zst");
    run_tolp_convert({input}, {fasta}, threads);
    EXPECT_EQ(read_outcome(fasta, false, 10), (ReadOutcome{{{"r1", "ACGT", ""}}, ""}));
  }
}

}  // namespace
