// SAM, BAM and CRAM inputs: each primary record is a read in file order,
// turned back to the strand it was sequenced on, its tags in its comment;
// faulty, cut and quality-less files fail naming the file.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "io/input_reader.h"
#include "support/error_of.h"
#include "support/sam_fixtures.h"
#include "support/temp_dir.h"

namespace {

using tolp_test::TempDir;
using tolp_test::unaligned_record;

struct Format {
  const char* ending;
  const char* mode;
};
// The order matters: the tests that need a BAM file take it as kFormats[1].
const Format kFormats[] = {{".sam", "w"}, {".bam", "wb"}, {".cram", "wc"}};

std::string write_reads(const TempDir& dir, const Format& format, const std::string& records,
                        const std::string& name = "reads") {
  const std::string path = dir.path(name + format.ending);
  tolp_test::write_alignment_file(path, tolp_test::kUnalignedHeader + records, format.mode);
  return path;
}

std::vector<std::string> names_of(const std::vector<tolp::Read>& reads) {
  std::vector<std::string> names;
  for (const tolp::Read& read : reads) names.push_back(read.name);
  return names;
}

TEST(HtsReader, TagsBecomeTheCommentCoFirst) {
  const struct {
    std::string tags;
    std::string name;
  } cases[] = {
      {"", "r"},
      {"BC:Z:ACGT", "r\tBC:Z:ACGT"},
      {"RX:Z:TTAA", "r\tRX:Z:TTAA"},
      {"QT:Z:IIII\tBC:Z:ACGT", "r\tBC:Z:ACGT\tQT:Z:IIII"},
      // Listed in the comment's order, whatever the record's order.
      {"QX:Z:FF\tRX:Z:GG\tQT:Z:II\tBC:Z:AC", "r\tBC:Z:AC\tQT:Z:II\tRX:Z:GG\tQX:Z:FF"},
      {"RX:Z:GG\tQX:Z:FF", "r\tRX:Z:GG\tQX:Z:FF"},
      // Other tags are not comments.
      {"RG:Z:lane1\tNM:i:0", "r"},
      {"BC:i:5", "r"},
      // Free text wins over the tags, and follows a space.
      {"CO:Z:1:N:0:ACGT", "r 1:N:0:ACGT"},
      {"BC:Z:ACGT\tCO:Z:BC:Z:ACGT extra", "r BC:Z:ACGT extra"},
      {"CO:Z:", "r "},
  };
  for (const Format& format : kFormats) {
    TempDir dir;
    std::string records;
    // All cases go into one file under the same read name, with flag 4 (unmapped), so a result can
    // be tied to its case only by its position in the file.
    for (const auto& c : cases) records += unaligned_record("r", "ACGT", "IIII", 4, c.tags);
    const std::vector<tolp::Read> reads =
        tolp_test::read_with_input_reader(write_reads(dir, format, records));
    ASSERT_EQ(reads.size(), std::size(cases)) << format.ending;
    for (size_t i = 0; i < reads.size(); ++i)
      EXPECT_EQ(reads[i].name, cases[i].name) << format.ending << " tags " << cases[i].tags;
  }
}

TEST(HtsReader, PrimaryRecordsOnlyEachOnItsSequencedStrand) {
  // An aligned file: the reference must be given to write it as CRAM.
  TempDir dir;
  const std::string reference = dir.path("ref.fa");
  tolp_test::write_file(reference, ">chr1\n" + std::string(200, 'A') + "\n");
  const std::string header = "@HD\tVN:1.6\n@SQ\tSN:chr1\tLN:200\n";
  // Every record is placed at position 10 with a CIGAR of one match run as long as its sequence,
  // so ACG gets 3M. The flag alone decides what should happen: 16 marks the reverse strand, 256 a
  // secondary and 2048 a supplementary record.
  const auto aligned = [](const std::string& name, int flag, const std::string& sequence,
                          const std::string& quality) {
    return name + "\t" + std::to_string(flag) + "\tchr1\t10\t60\t" +
           std::to_string(sequence.size()) + "M\t*\t0\t0\t" + sequence + "\t" + quality + "\n";
  };
  const std::string records = aligned("forward", 0, "ACGTTGCA", "ABCDEFGH") +
                              aligned("secondary", 256, "ACGTTGCA", "ABCDEFGH") +
                              aligned("reverse", 16, "AACGTRYKMSWBDHVN", "ABCDEFGHIJKLMNOP") +
                              aligned("supplementary", 2048 | 16, "CCCC", "IIII") +
                              aligned("odd", 16, "ACG", "#$%");
  // Reverse-strand reads come back reverse-complemented with their qualities reversed. The 16-base
  // read takes the ambiguity codes through this too: R and Y swap, as do K and M, B and V, D and
  // H, while S, W and N stay. The 3-base read has a middle base that swaps with no partner but
  // must still be complemented: ACG becomes CGT.
  const std::vector<tolp::Read> expected = {
      {"forward", "ACGTTGCA", "ABCDEFGH"},
      {"reverse", "NBDHVWSKMRYACGTT", "PONMLKJIHGFEDCBA"},
      {"odd", "CGT", "%$#"},
  };
  for (const Format& format : kFormats) {
    const std::string path = dir.path(std::string("aligned") + format.ending);
    tolp_test::write_alignment_file(path, header + records, format.mode, reference);
    EXPECT_EQ(tolp_test::read_with_input_reader(path, 2), expected) << format.ending;
  }
}

TEST(HtsReader, EmptyAndQualityLessInputs) {
  for (const Format& format : kFormats) {
    TempDir dir;
    EXPECT_TRUE(tolp_test::read_with_input_reader(write_reads(dir, format, "", "empty")).empty())
        << format.ending;
    const std::string path =
        write_reads(dir, format,
                    unaligned_record("fine", "ACGT", "IIII") + unaligned_record("bare", "ACGT", "*"));
    tolp_internal::InputReader reader(path);
    std::vector<tolp::Read> reads;
    try {
      // Ten reads are asked for and two records exist, so the fault is met within this one call.
      reader->read_block(reads, 10);
      ADD_FAILURE() << format.ending << ": a record without qualities was read";
    } catch (const tolp_internal::FormatError& error) {
      EXPECT_NE(std::string(error.what()).find("record without base qualities: bare"),
                std::string::npos)
          << error.what();
      EXPECT_EQ(error.path(), path);
    }
    // The read before the faulty record must still be in the vector after the throw.
    EXPECT_EQ(names_of(reads), std::vector<std::string>{"fine"}) << format.ending;
  }
}

std::string many_records(size_t n) {
  std::string records;
  // Bases cycle through A, C, G, T and qualities through 40 characters from '#' to 'J', so
  // neighbouring records differ and a lost or swapped one shows in a comparison.
  for (size_t i = 0; i < n; ++i)
    records += unaligned_record("read" + std::to_string(i),
                                std::string(100, "ACGT"[i % 4]),
                                std::string(100, static_cast<char>('#' + i % 40)));
  return records;
}

// Reads every record of `reader` in blocks of 500.
void read_all(tolp_internal::InputReader& reader) {
  std::vector<tolp::Read> reads;
  // A block that is not full marks the end. For 3000 complete records that means six full blocks
  // and a seventh, empty one, so the reader is driven right up to the end of its input.
  do reader->read_block(reads, 500);
  while (reads.size() == 500);
}

// Feeds `bytes` into the named pipe at `path` from another thread; a
// reader that stops early ends the writer (EPIPE).
class PipeWriter {
 public:
  PipeWriter(const std::string& path, std::string bytes)
      : thread_([path, bytes = std::move(bytes)] {
          ::signal(SIGPIPE, SIG_IGN);
          // Opening a named pipe for writing blocks until a reader opens it, which is why this
          // runs on its own thread. SIGPIPE is ignored beforehand, for the whole process, so that
          // a closed pipe makes write fail instead of ending the test program.
          const int fd = ::open(path.c_str(), O_WRONLY);
          if (fd < 0) return;
          // A write to a pipe may take only part of the bytes, so the loop goes on from the count
          // already written.
          size_t done = 0;
          while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
          }
          ::close(fd);
        }) {}
  // The join returns only once the bytes are written or the reading end is closed. A reader must
  // therefore be destroyed before its writer, which declaring the writer first ensures.
  ~PipeWriter() { thread_.join(); }

 private:
  std::thread thread_;
};

TEST(HtsReader, ACutBamFailsNamingTheFile) {
  TempDir dir;
  const std::string whole = write_reads(dir, kFormats[1], many_records(3000));
  const std::string bytes = tolp_test::read_file(whole);
  // Keeps the sizes below meaningful: subtracting 28 from a smaller unsigned size would wrap
  // around.
  ASSERT_GT(bytes.size(), 1000u);
  const struct {
    const char* name;
    // Number of leading bytes kept. A BAM ends with an empty BGZF block of 28 bytes, so taking 28
    // away leaves whole data blocks without the marker, and taking 5 away leaves 23 bytes of it.
    size_t keep;
  } cuts[] = {
      {"inside a block", bytes.size() / 2},
      {"without the end-of-file member", bytes.size() - 28},
      {"inside the end-of-file member", bytes.size() - 5},
  };
  for (const auto& cut : cuts)
    for (const bool parallel : {false, true})
      for (const bool stream : {false, true}) {
        // Each combination gets its own name, such as cut0p.pipe for the first cut read in
        // parallel from a pipe, because mkfifo fails on a path that exists.
        const std::string path =
            dir.path("cut" + std::to_string(&cut - cuts) + (parallel ? "p" : "s") +
                     (stream ? ".pipe" : ".bam"));
        const std::string kept = bytes.substr(0, cut.keep);
        // Declared outside the try block so that it outlives the reader: on a throw the reader
        // goes first and closes the pipe, and then the writer's join can finish.
        std::unique_ptr<PipeWriter> writer;
        if (stream) {
          // The pipe must exist before the writer starts, since its open does not create the file
          // and would give up at once.
          ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
          writer = std::make_unique<PipeWriter>(path, kept);
        } else {
          tolp_test::write_file(path, kept);
        }
        const std::string how = std::string(cut.name) + (stream ? ", stream" : ", file") +
                                (parallel ? ", parallel" : "");
        try {
          // Construction is inside the try block as well, so the fault may be reported on opening
          // or while reading.
          tolp_internal::InputReader reader(path, parallel);
          read_all(reader);
          ADD_FAILURE() << how << ": a cut BAM read as complete";
        } catch (const tolp_internal::FormatError& error) {
          EXPECT_EQ(error.path(), path) << how;
          EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
      }
}

TEST(HtsReader, NotAnAlignmentFileIsRefused) {
  TempDir dir;
  // FASTQ text under a .bam name: the ending must not be enough to have it accepted, and the
  // constructor itself has to refuse it.
  const std::string fastq = dir.path("reads.bam");
  tolp_test::write_file(fastq, "@r1\nACGT\n+\nIIII\n");
  const std::string missing = dir.path("missing.bam");
  EXPECT_EQ(tolp_test::error_of([&] { tolp_internal::InputReader reader(fastq); }),
            "File does not appear to be valid SAM, BAM or CRAM: " + fastq);
  EXPECT_EQ(tolp_test::error_of([&] { tolp_internal::InputReader reader(missing); }),
            "Failed to open alignment file: " + missing + ": No such file or directory");
}

TEST(HtsReader, AlignedCramWithoutItsReferenceFailsNamingTheFile) {
  TempDir dir;
  const std::string reference = dir.path("ref.fa");
  // The reference is 100 + 7 + 100 = 207 bases, the LN value in the header. The read starts at
  // position 95 and covers 95 to 106: six C and then GATTAC, an exact match. CRAM can store such
  // bases as a reference to the sequence, so they cannot be restored without it.
  tolp_test::write_file(reference, ">chr1\n" + std::string(100, 'C') + "GATTACA" +
                                       std::string(100, 'T') + "\n");
  const std::string path = dir.path("aligned.cram");
  tolp_test::write_alignment_file(path,
                                  "@HD\tVN:1.6\n@SQ\tSN:chr1\tLN:207\n"
                                  "r1\t0\tchr1\t95\t60\t12M\t*\t0\t0\tCCCCCCGATTAC\tIIIIIIIIIIII\n",
                                  "wc", reference);
  ::unlink(reference.c_str());
  ::unlink((reference + ".fai").c_str());
  const char* saved = std::getenv("REF_PATH");
  // Copied before the variable is changed, because setenv may invalidate the pointer that getenv
  // returned.
  const std::string saved_path = saved ? saved : "";
  ::setenv("REF_PATH", dir.path("no-references/%s").c_str(), 1);
  // REF_PATH now points into a directory that does not exist, so no reference can be found through
  // it. error_of hands the failure back as text, which lets the next line restore the variable
  // before anything is checked.
  const std::string message = tolp_test::error_of([&] { tolp_test::read_with_input_reader(path); });
  if (saved) ::setenv("REF_PATH", saved_path.c_str(), 1); else ::unsetenv("REF_PATH");
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_NE(message.find("reference"), std::string::npos) << message;
}

TEST(HtsReader, StreamsAndMisnamedFilesAreReadByContent) {
  const std::string records = many_records(2500);
  for (const Format& format : kFormats)
    for (const bool parallel : {false, true}) {
      TempDir dir;
      const std::string path = write_reads(dir, format, records);
      // Reading the regular file under its proper name gives the reference result for the misnamed
      // copy and the pipe. The 2500 records make three blocks of 700 and a last one of 400.
      const std::vector<tolp::Read> expected = tolp_test::read_with_input_reader(path, 700);
      ASSERT_EQ(expected.size(), 2500u);
      const std::string misnamed = dir.path("reads.fastq");
      tolp_test::write_file(misnamed, tolp_test::read_file(path));
      EXPECT_EQ(tolp_test::read_with_input_reader(misnamed, 700), expected) << format.ending;

      const std::string pipe = dir.path("reads.pipe");
      ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
      std::vector<tolp::Read> got;
      {
        // The inner scope destroys the reader and then the writer, so the thread has ended before
        // the reads are compared.
        PipeWriter writer(pipe, tolp_test::read_file(path));
        tolp_internal::InputReader reader(pipe, parallel);
        std::vector<tolp::Read> part;
        do {
          reader->read_block(part, 700);
          // Each call must replace the contents of part; if it appended, earlier blocks would be
          // added to got again.
          got.insert(got.end(), part.begin(), part.end());
        } while (part.size() == 700);
      }
      EXPECT_EQ(got, expected) << format.ending << (parallel ? " parallel" : "");
    }
}

TEST(HtsReader, AStreamLeftUnreadClosesWithoutWaiting) {
  TempDir dir;
  const std::string path = write_reads(dir, kFormats[1], many_records(20000));
  const std::string pipe = dir.path("reads.pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The writer ends once the reader has closed the pipe (EPIPE).
  std::thread writer([&] {
    const int fd = ::open(pipe.c_str(), O_WRONLY);
    const std::string bytes = tolp_test::read_file(path);
    ::signal(SIGPIPE, SIG_IGN);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
  });
  {
    // The scope closes the reader before the join below. With the order reversed, a writer stuck
    // on a full pipe would wait for a reader that no longer reads, and the test would hang.
    tolp_internal::InputReader reader(pipe);
    std::vector<tolp::Read> reads;
    // Only 3 of the 20000 records are taken, so the reader is destroyed with input still to come.
    reader->read_block(reads, 3);
    EXPECT_EQ(names_of(reads), (std::vector<std::string>{"read0", "read1", "read2"}));
  }
  writer.join();
}

}  // namespace
