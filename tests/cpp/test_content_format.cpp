// Inputs named as plain FASTQ are read as their first bytes show, also
// when they are streams: the bytes looked at must reach the decoder.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/path_format.h"
#include "io/content_format.h"
#include "io/input_reader.h"
#include "io/peeked_file.h"
#include "support/compression.h"
#include "support/container_bytes.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace {

using tolp_internal::PathFormat;
using tolp_test::TempDir;

// The head's bytes alone decide here; no file or path takes part. Heads holding NUL bytes are
// built with an explicit length, since a std::string made from a bare literal stops at the first
// NUL: the BAM start would shrink from 8 bytes to 4.
TEST(ContentFormat, TellsEachFormatByItsFirstBytes) {
  const std::string tolp_header = tolp_test::file_header_bytes();
  const struct {
    std::string head;
    PathFormat format;
  } cases[] = {
      {std::string("\x1f\x8b\x08\x04", 4), PathFormat::fastq_gzip},
      {std::string("\x1f\x8b", 2), PathFormat::fastq_gzip},
      {std::string("\x28\xb5\x2f\xfd", 4), PathFormat::fastq_zstd},
      {tolp_header.substr(0, tolp_internal::kContentHeadSize), PathFormat::tolp_file},
      {"@r1\n", PathFormat::fastq},
      {"", PathFormat::fastq},
      // Too short for the signature it begins: left to the FASTQ reader.
      {std::string("\x1f", 1), PathFormat::fastq},
      {std::string("\x28\xb5\x2f", 3), PathFormat::fastq},
      {std::string("\x8b\x1f\x08\x00", 4), PathFormat::fastq},
      {"CRAM", PathFormat::cram},
      {"CRA", PathFormat::fastq},
      {"@HD\tVN:1.6\n", PathFormat::sam},
      {">r1\nACGT\n", PathFormat::fasta},
      {">", PathFormat::fasta},
      // Within compression the decoded start tells.
      {tolp_test::gzip_member(">r1\nACGT\n"), PathFormat::fasta_gzip},
      {tolp_test::zstd_frame(">r1\nACGT\n"), PathFormat::fasta_zstd},
      {tolp_test::gzip_member("@r1\nACGT\n+\nIIII\n"), PathFormat::fastq_gzip},
      {tolp_test::gzip_member(std::string("BAM\1\0\0\0\0", 8)), PathFormat::bam},
      {tolp_test::gzip_member("@HD\tVN:1.6\n"), PathFormat::sam},
      // A member cut before its first decoded bytes: gzip, left to its reader.
      {tolp_test::gzip_member(std::string("BAM\1", 4)).substr(0, 10), PathFormat::fastq_gzip},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tolp_internal::format_of_head(c.head), c.format) << testing::PrintToString(c.head);
}

// A reader asks for first bytes until content_head_size is content: the
// head it ends with tells the format, and holds no more than it must.
TEST(ContentFormat, AsksForFirstBytesUntilTheDecodedStartIsThere) {
  // The length of 8 keeps the four NUL bytes after the magic.
  std::string bam_text("BAM\1\0\0\0\0", 8);
  std::string long_fasta = ">r1\n";
  // Gives 4 + 20000 * 10 = 200004 bytes of text, far more than the 70000 bytes that a head may
  // reach below.
  for (int i = 0; i < 20000; ++i) long_fasta += "ACGTTGCAAT";
  const struct {
    const char* name;
    std::string bytes;
    PathFormat format;
  } cases[] = {
      {"bam", tolp_test::gzip_member(bam_text + std::string(60000, 'x')), PathFormat::bam},
      {"gzip fasta", tolp_test::gzip_member(long_fasta), PathFormat::fasta_gzip},
      {"zstd fasta", tolp_test::zstd_frame(long_fasta), PathFormat::fasta_zstd},
      {"gzip fastq", tolp_test::gzip_member("@r\nA\n+\nI\n"), PathFormat::fastq_gzip},
      {"plain", "@r\nA\n+\nI\n", PathFormat::fastq},
      {"cut gzip", tolp_test::gzip_member(long_fasta).substr(0, 12), PathFormat::fastq_gzip},
  };
  for (const auto& c : cases) {
    std::string head = c.bytes.substr(0, tolp_internal::kContentHeadSize);
    // Each round asks how long the head must be to judge it, and ends when the head already has
    // that size. A plain head is enough at once, while a compressed one may ask for more until its
    // decoded start can be seen.
    for (size_t wanted; (wanted = tolp_internal::content_head_size(head)) > head.size();) {
      // Checked before the head grows, so that a runaway request fails here. An ASSERT leaves the
      // test, so later cases are then not tried.
      ASSERT_LE(wanted, tolp_internal::kMaxContentHeadSize) << c.name;
      // A request beyond the content can't be met. The first such round still takes all there is,
      // as substr clamps the length; the next finds nothing left to add and must break, or the
      // loop would never end. The 12-byte cut gzip depends on this.
      if (wanted > c.bytes.size() && head.size() == c.bytes.size()) break;
      head = c.bytes.substr(0, wanted);
    }
    EXPECT_EQ(tolp_internal::format_of_head(head), c.format) << c.name;
    EXPECT_LT(head.size(), 70000u) << c.name;
  }
}

// Writes `content` into the named pipe at `path` from another thread, the
// first `first` bytes alone and after a pause, so that the reader's look
// at the head sees a stream that delivers it in pieces.
class PipeFeeder {
 public:
  // The thread owns copies of the path and the content, so temporaries passed by the caller may
  // die while it is still writing.
  PipeFeeder(const std::string& path, std::string content, size_t first)
      : thread_([path, content = std::move(content), first] {
          // A blocking open for writing waits until a reader opens the pipe. A test must therefore
          // open the pipe for reading while the feeder lives, or the join in the destructor never
          // returns.
          const int fd = ::open(path.c_str(), O_WRONLY);
          if (fd < 0) return;
          // Content shorter than `first` goes out in one piece, and the loop below then has
          // nothing to do.
          const size_t split = std::min(first, content.size());
          if (::write(fd, content.data(), split) < 0) {}
          // The pause keeps the pipe open but quiet, so the reader sees a short read that is not
          // the end of the input.
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          size_t done = split;
          // A pipe holds a limited amount, so write() may take part of the rest or block until the
          // reader has drained some; `done` carries the position over.
          while (done < content.size()) {
            const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
          }
          ::close(fd);
        }) {}
  // Joining here makes the end of the feeder's scope the point where the writing end is closed and
  // the thread has left the pipe.
  ~PipeFeeder() { thread_.join(); }

 private:
  std::thread thread_;
};

// A record takes 30 bytes plus the digits of its number, so 5000 reads make 150000 + 18890 =
// 168890 bytes. That is more than the 64 KiB a Linux pipe holds by default, so the plain text
// can't be delivered before reading starts.
std::string plain_reads(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i)
    text += "@read" + std::to_string(i) + "\nACGTACGTNA\n+\nIIIIHHHH##\n";
  return text;
}

// Collects what the reader decodes in pieces of up to 4096 bytes; a return of 0 is the end of the
// input. Working on bytes instead of records lets the test compare the whole text, including its
// first bytes.
std::string decoded_bytes(const std::string& path, bool parallel_decode) {
  tolp_internal::InputReader reader(path, parallel_decode);
  std::string text;
  char piece[4096];
  size_t got;
  while ((got = reader->read(piece, sizeof piece)) > 0) text.append(piece, got);
  return text;
}

TEST(ContentFormat, StreamsDecodeWithoutLosingTheBytesLookedAt) {
  const std::string text = plain_reads(5000);
  const struct {
    const char* name;
    std::string bytes;
  } contents[] = {
      {"gzip", tolp_test::gzip_member(text) + tolp_test::gzip_member(plain_reads(3))},
      {"zstd", tolp_test::zstd_frame(text)},
      {"plain", text},
  };
  // The first write sizes cut the signatures at awkward places: 1 byte splits the two-byte gzip
  // signature, 3 bytes split the four-byte Zstandard one, and 4096 bytes give a full head at once.
  for (const auto& content : contents)
    for (const size_t first : {size_t{1}, size_t{3}, size_t{4096}})
      for (const bool parallel : {false, true}) {
        TempDir dir;
        const std::string pipe = dir.path("reads.pipe");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        std::string expected = text;
        // The gzip content has a second member, whose text must follow the first: decoding may not
        // stop at a member's end.
        if (std::string(content.name) == "gzip") expected += plain_reads(3);
        std::string got;
        {
          // The feeder is started first and waits in its open until decoded_bytes opens the pipe;
          // the reverse order would block the reader with nobody to write.
          PipeFeeder feeder(pipe, content.bytes, first);
          got = decoded_bytes(pipe, parallel);
        }
        EXPECT_EQ(got, expected) << content.name << ", first write " << first
                                 << (parallel ? ", parallel" : "");
      }
}

TEST(ContentFormat, CompressionsThatAreNotReadAreRefusedByName) {
  TempDir dir;
  // In the xz head the literal is split after \xFD because a hex escape takes in all hex digits
  // that follow, and the 7 is one.
  const struct {
    const char* what;
    std::string head;
    const char* message;  // empty: not refused
  } cases[] = {
      {"bzip2", "BZh91AY&SY", "bzip2 input is not read"},
      {"xz", std::string("\xFD" "7zXZ\0", 6), "xz input is not read"},
      {"FASTQ", "@BZh9\nA\n+\nI\n", ""},
      {"'BZh' without a level", "BZhx", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.message) {
      try {
        tolp_internal::refuse_unread_compression(c.head, "in.fq");
        ADD_FAILURE() << "not refused";
      } catch (const tolp_internal::FormatError& e) {
        // rfind with position 0 can match at the start only, so this asks for a prefix; the path
        // may stand anywhere in the message.
        EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("in.fq"), std::string::npos);
      }
    } else {
      EXPECT_NO_THROW(tolp_internal::refuse_unread_compression(c.head, "in.fq"));
    }
  }
  // Through the reader: a bzip2 file under a FASTQ name says what it is.
  const std::string path = dir.path("reads.fastq");
  tolp_test::write_file(path, "BZh91AY&SY\x01\x02");
  // The refusal comes from the constructor, before a read is asked for.
  EXPECT_THROW(tolp_internal::InputReader reader(path), tolp_internal::FormatError);
}

TEST(ContentFormat, PeekReturnsTheHeadAndLeavesTheRest) {
  TempDir dir;
  const std::string path = dir.path("short.fastq");
  tolp_test::write_file(path, "@a\n");
  // Eight bytes are wanted from a file of three: a short file gives a short head, not an error.
  tolp_internal::PeekedFile peeked = tolp_internal::peek_file(path, 8, "open failed: " + path);
  EXPECT_EQ(peeked.head, "@a\n");
  char rest[4];
  // The descriptor stands after the head, so here it is at the end. Whoever goes on reading must
  // put `head` in front of what the descriptor still gives.
  EXPECT_EQ(::read(peeked.file.get(), rest, sizeof rest), 0);

  // The caller's words come first and the system's reason is added after a colon.
  const std::string missing = dir.path("missing.fastq");
  EXPECT_EQ(tolp_test::error_of([&] { tolp_internal::peek_file(missing, 4, "open failed: " + missing); }),
            "open failed: " + missing + ": No such file or directory");
}

// The pipe's name has no .tolp ending, so the header bytes alone must lead to the refusal, and
// opening the reader must be enough to raise it.
TEST(ContentFormat, ATolpContainerOnAStreamIsRefusedByName) {
  TempDir dir;
  const std::string pipe = dir.path("reads.pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string message;
  {
    PipeFeeder feeder(pipe, tolp_test::file_header_bytes(), 4096);
    message = tolp_test::error_of([&] { tolp_internal::InputReader reader(pipe); });
  }
  EXPECT_NE(message.find("a .tolp file cannot be read from a stream"), std::string::npos) << message;
}

}  // namespace
