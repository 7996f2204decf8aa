/*
 * Round-trips FASTQ text through the gzip and zstd readers and writers by way of real files.
 * Reader tests take input from separate encoder helpers, and writer output goes to separate
 * decoder helpers, so a mistake shared by a reader and its writer cannot cancel out. The
 * CompressedStreams tests mostly loop over a table of function pointers, one row for each format;
 * the GzipWriter, GzipReader and ZstdReader tests cover what differs. Writers run in the order
 * write, close, commit, and the file gets its final name at commit. Failures are compared as whole
 * messages, so rewording an error breaks tests here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "io/bgzf.h"
#include "io/gzip_reader.h"
#include "io/gzip_writer.h"
#include "io/input_reader.h"
#include "io/fastq_writer.h"
#include "io/zstd_reader.h"
#include "io/zstd_writer.h"
#include "support/compression.h"
#include "support/multi_member.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace {

using tolp::Read;
using tolp_internal::GzipWriter;
using tolp_internal::IWriter;
using tolp_internal::InputReader;
using tolp_internal::ZstdWriter;
using tolp_test::read_file;
using tolp_test::TempDir;
using tolp_test::write_file;

// Handed to the writers as their last argument. Tests also size their text from it, with 5 and 3
// times this value and lines of exactly this length, so that data has to cross buffer ends.
constexpr size_t kChunk = 65536;

using tolp_test::error_of;

// Every decoded byte, through the byte interface.
std::string read_bytes(const std::string& path) {
  InputReader reader(path);
  std::string text;
  // 1000 does not divide 65536, so the pieces drift against buffers of that size and some reads
  // have to span two of them.
  char piece[1000];
  size_t got;
  while ((got = reader->read(piece, sizeof piece)) == sizeof piece) text.append(piece, got);
  // A short count means the end of input, and its bytes still belong to the text. For 2500 bytes
  // the reads give 1000, 1000 and 500, and the 500 are added here; for exactly 2000 the last read
  // gives 0 and this adds nothing.
  text.append(piece, got);
  return text;
}

// Every line, through the line interface.
std::vector<std::string> read_lines(const std::string& path) {
  InputReader reader(path);
  std::vector<std::string> lines;
  // Reused for every call; push_back copies it, so the reader may overwrite it on the next round.
  // Lines arrive without their newline.
  std::string line;
  while (reader->read_line(line)) lines.push_back(line);
  return lines;
}

std::vector<Read> read_reads(const std::string& path) {
  return tolp_test::read_with_input_reader(path, 3);
}

// Returns the base type so that both writer functions share one signature and fit the same
// function pointer.
std::unique_ptr<IWriter> gzip_writer(const std::string& path) {
  return std::make_unique<GzipWriter>(path, 6, kChunk);
}
std::unique_ptr<IWriter> zstd_writer(const std::string& path) {
  return std::make_unique<ZstdWriter>(path, 3, kChunk);
}
// These one-argument wrappers exist because the helpers are also called with a second argument, as
// in unzstd_frame(bytes, &single), while the table needs plain one-argument function pointers.
std::string zstd_decode(const std::string& bytes) { return tolp_test::unzstd_frame(bytes); }
std::string gzip_encode(const std::string& text) { return tolp_test::gzip_member(text); }
std::string zstd_encode(const std::string& text) { return tolp_test::zstd_frame(text); }

// Both compressed formats meet the same cases.
struct Codec {
  // Ends the file names the tests build, and also picks the expected wording where the two writers
  // report different calls.
  const char* suffix;
  // The format's name as it appears inside the reader's error messages.
  const char* kind;
  std::string (*encode)(const std::string&);                // independent encoder
  std::string (*decode)(const std::string&);                // independent decoder
  std::unique_ptr<IWriter> (*open)(const std::string&);     // the writer under test
  // Leading bytes that identify the format. A file with fewer is refused as too short when it is
  // opened, so cut tests start at this length.
  size_t signature_size;
};

std::string gzip_decode(const std::string& bytes) { return tolp_test::gunzip_all(bytes); }

const Codec kCodecs[] = {
    {".gz", "gzip", gzip_encode, gzip_decode, gzip_writer, 2},
    {".zst", "zstd", zstd_encode, zstd_decode, zstd_writer, 4},
};

// Must give the same text on each call: tests compare a file written from one call with reads made
// by another.
std::string sample_text() { return tolp_test::fastq_text(tolp_test::make_reads(50, 30)); }

TEST(CompressedStreams, SignatureTestNamesTheFormat) {
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.kind);
    TempDir dir;
    const std::string kind = codec.kind;
    const std::string missing = dir.path(std::string("missing") + codec.suffix);
    // Constructing the reader is enough to fail; no read is needed in this test.
    EXPECT_EQ(error_of([&] { InputReader r(missing); }),
              "Failed to open " + kind + " file: " + missing + ": No such file or directory");

    const std::string encoded = codec.encode("@r\nA\n+\nI\n");
    // Covers the empty file too: gzip is cut to 0 and 1 bytes, zstd to 0 through 3.
    for (size_t size = 0; size < codec.signature_size; ++size) {
      const std::string path = dir.path("short" + std::to_string(size) + codec.suffix);
      write_file(path, encoded.substr(0, size));
      EXPECT_EQ(error_of([&] { InputReader r(path); }), "File too short to be valid " + kind + ": " + path);
    }
    // Long enough to pass the length check, so the refusal has to come from the content
    // disagreeing with the suffix.
    const std::string plain = dir.path(std::string("plain.fastq") + codec.suffix);
    write_file(plain, "@r1\nACGT\n+\nIIII\n");
    EXPECT_EQ(error_of([&] { InputReader r(plain); }),
              "File does not appear to be valid " + kind + ": " + plain);
  }
}

TEST(CompressedStreams, ReadersDecodeIndependentlyEncodedFiles) {
  const std::string text = sample_text();
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.kind);
    TempDir dir;
    const std::string path = dir.path(std::string("in") + codec.suffix);
    write_file(path, codec.encode(text));
    EXPECT_EQ(read_bytes(path), text);
    EXPECT_EQ(read_reads(path), tolp_test::make_reads(50, 30));
  }
}

// gzip output is BGZF: whole members of at most 64 KiB, each with its size
// in a BC field, then the empty end-of-file member. zstd output written as
// a stream is one frame with a content checksum.
TEST(CompressedStreams, WritersProduceBgzfMembersAndOneChecksummedFrame) {
  // At least 327680 bytes. With at most 0xff00 (65280) bytes of text in a member, that takes six
  // members or more before the empty one at the end.
  std::string text;
  while (text.size() < 5 * kChunk) text += sample_text();
  {
    TempDir dir;
    const std::string path = dir.path("out.gz");
    auto writer = gzip_writer(path);
    writer->write(text.data(), text.size());
    writer->close();
    writer->commit();
    const std::string bytes = read_file(path);
    EXPECT_EQ(tolp_test::gunzip_all(bytes), text);
    const auto members = tolp_test::bgzf_members(bytes);
    // ASSERT rather than EXPECT, because members.back() below is undefined on an empty vector.
    ASSERT_GE(members.size(), 2u);
    size_t total = 0;
    for (const auto& member : members) {
      EXPECT_LE(member.size, 65536u);
      // The text limit lies below 64 KiB so that a member whose text does not compress still has
      // room for its header and trailer.
      EXPECT_LE(member.text_size, 0xff00u);
      total += member.text_size;
    }
    EXPECT_EQ(total, text.size());
    EXPECT_EQ(bytes.substr(bytes.size() - 28), tolp_internal::bgzf_eof_member());
    EXPECT_EQ(members.back().text_size, 0u);
  }
  {
    TempDir dir;
    const std::string path = dir.path("out.zst");
    auto writer = zstd_writer(path);
    writer->write(text.data(), text.size());
    writer->close();
    writer->commit();
    const std::string bytes = read_file(path);
    bool single = false, checksummed = false;
    EXPECT_EQ(tolp_test::unzstd_frame(bytes, &single), text);
    EXPECT_TRUE(single) << "not exactly one zstd frame";
    tolp_test::unzstd_all(bytes, &checksummed);
    EXPECT_TRUE(checksummed);
    // A frame header is written before the streamed text has been seen in full, so it cannot state
    // the size. Readers must therefore not rely on that field.
    EXPECT_EQ(ZSTD_getFrameContentSize(bytes.data(), bytes.size()), ZSTD_CONTENTSIZE_UNKNOWN);
  }
}

TEST(CompressedStreams, ConsecutiveMembersAndFramesReadAsOne) {
  const std::string first = "@a\nAC\n+\nII\n", second = "@b\nGT\n+\n##\n";
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.kind);
    TempDir dir;
    const std::string path = dir.path(std::string("two") + codec.suffix);
    // An empty part in the middle must not end the input early.
    write_file(path, codec.encode(first) + codec.encode("") + codec.encode(second));
    // read_bytes stops at the first short read, so a reader that returned just the 11 bytes of the
    // first part would lose the rest and fail here.
    EXPECT_EQ(read_bytes(path), first + second);
    EXPECT_EQ(read_reads(path), (std::vector<Read>{{"a", "AC", "II"}, {"b", "GT", "##"}}));
  }
}

TEST(CompressedStreams, LinesLongerThanTheBufferReadWhole) {
  // Equal bytes compress into very few, so one buffer of compressed input
  // decodes into several buffers of text, and the last zstd block is
  // larger than one buffer.
  const std::vector<std::string> lines = {std::string(150000, 'A'), "", std::string(kChunk, 'C'),
                                          "tail without newline"};
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  // Drops the final newline, so the last line ends with the file and must still be returned.
  text.pop_back();
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.kind);
    TempDir dir;
    const std::string independent = dir.path(std::string("a") + codec.suffix);
    write_file(independent, codec.encode(text));
    EXPECT_EQ(read_lines(independent), lines);
    EXPECT_EQ(read_bytes(independent), text);

    const std::string ours = dir.path(std::string("b") + codec.suffix);
    auto writer = codec.open(ours);
    for (const auto& line : lines) writer->write_line(line);
    writer->close();
    writer->commit();
    // write_line ends the last line with a newline as well, hence one more byte than in text. Read
    // back as lines, both files are equal.
    EXPECT_EQ(codec.decode(read_file(ours)), text + "\n");
    EXPECT_EQ(read_lines(ours), lines);
  }
}

TEST(CompressedStreams, EmptyOutputsAreValidEmptyFiles) {
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.kind);
    TempDir dir;
    const std::string path = dir.path(std::string("empty") + codec.suffix);
    auto writer = codec.open(path);
    writer->close();
    writer->commit();
    const std::string bytes = read_file(path);
    // A zero-byte file would not do, since the reader refuses it as too short.
    EXPECT_GE(bytes.size(), codec.signature_size);
    EXPECT_EQ(codec.decode(bytes), "");
    EXPECT_EQ(read_bytes(path), "");
    EXPECT_TRUE(read_reads(path).empty());
  }
}

TEST(CompressedStreams, CloseIsIdempotentAndDestructorFinishesTheFile) {
  const std::string text = sample_text();
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.kind);
    TempDir dir;
    const std::string closed = dir.path(std::string("closed") + codec.suffix);
    {
      auto writer = codec.open(closed);
      writer->write(text.data(), text.size());
      writer->close();
      // Taken between close and commit, while the file still has its temporary name. The
      // comparison after commit shows that the second close and the flush added nothing.
      const std::string after_first = read_file(tolp_test::incomplete_file(closed));
      writer->close();
      writer->flush();
      writer->commit();
      EXPECT_EQ(read_file(closed), after_first);
      // Nothing may follow close; it must fail rather than crash or vanish.
      EXPECT_EQ(error_of([&] { writer->write_line(std::string(kChunk, 'A')); }),
                std::string(codec.suffix == std::string(".gz") ? "gzwrite" : "fwrite") +
                    " failed: " + closed + ": Bad file descriptor");
    }
    EXPECT_EQ(codec.decode(read_file(closed)), text);

    // A writer dropped before close leaves nothing behind.
    const std::string dropped = dir.path(std::string("dropped") + codec.suffix);
    // The writer is a temporary, destroyed at the end of this statement, so its destructor has run
    // before the checks below.
    codec.open(dropped)->write(text.data(), text.size());
    EXPECT_FALSE(tolp_test::file_exists(dropped));
    // Lists the whole folder, which also proves that the temporary file of the dropped writer is
    // gone.
    EXPECT_EQ(dir.files(), std::vector<std::string>{"closed" + std::string(codec.suffix)});
  }
}

TEST(CompressedStreams, WritersReportTheirOpenFailure) {
  TempDir dir;
  const std::string gz = dir.path("no/dir/out.gz"), zst = dir.path("no/dir/out.zst");
  EXPECT_EQ(error_of([&] { GzipWriter w(gz, 6, kChunk); }),
            "Failed to open " + gz + ": the folder " + dir.path("no/dir") + " does not exist");
  EXPECT_EQ(error_of([&] { ZstdWriter w(zst, 3, kChunk); }),
            "Failed to open " + zst + ": the folder " + dir.path("no/dir") + " does not exist");
}

// /dev/full accepts open and fails every write with ENOSPC.
TEST(CompressedStreams, WriteFailuresAreNeverSilent) {
  if (!tolp_test::file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // More text than one member holds, so the failure shows up in write and not first in close.
  const std::string big(3 * kChunk, 'A');
  struct Case {
    const char* label;
    // A factory, so that the device is opened inside the loop and not while the table is built.
    std::function<std::unique_ptr<IWriter>()> open;
    std::string text;
    std::string message;
  } cases[] = {
      // Small text sits in zlib's buffer until the member is finished.
      {"gzip, small", [] { return std::make_unique<GzipWriter>("/dev/full", 6, kChunk); }, "@r\n",
       "gzclose failed: /dev/full: No space left on device"},
      {"gzip, chunks", [] { return std::make_unique<GzipWriter>("/dev/full", 1, kChunk); }, big,
       "gzwrite failed: /dev/full: No space left on device"},
      {"zstd, small", [] { return std::make_unique<ZstdWriter>("/dev/full", 3, kChunk); }, "@r\n",
       "fwrite failed: /dev/full: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto writer = c.open();
    // Write and close share one call because the failure may come from either. If write throws,
    // close is skipped here and first runs below.
    EXPECT_EQ(error_of([&] {
                writer->write(c.text.data(), c.text.size());
                writer->close();
              }),
              c.message);
    // A failure in write leaves the text unwritten, so close may report it
    // once more; after that the writer must have let go of everything.
    error_of([&] { writer->close(); });
    EXPECT_EQ(error_of([&] { writer->close(); }), "<no error>");
  }
}

// Text goes out as soon as a member is full, and flush ends the pending
// member, so what was written decodes from the file as it stands.
TEST(GzipWriter, EndsAMemberAfterEveryFullChunkAndAtFlush) {
  TempDir dir;
  const std::string path = dir.path("out.gz");
  const size_t member = tolp_internal::kBgzfTextPerMember;
  std::string text;
  // Numbered lines make the text differ from place to place, so a lost or repeated stretch would
  // show. It ends at least 10 bytes past one full member.
  for (size_t i = 0; text.size() < member + 10; ++i) text += "line " + std::to_string(i) + "\n";
  GzipWriter writer(path, 6, kChunk);
  const std::string written = tolp_test::incomplete_file(path);
  // One byte short of a full member; the next write supplies exactly that byte and must trigger
  // the output.
  writer.write(text.data(), member - 1);
  EXPECT_EQ(read_file(written).size(), 0u) << "compressed before a member was full";
  writer.write(text.data() + member - 1, 1);
  const std::string first = read_file(written);
  EXPECT_EQ(tolp_test::gunzip_all(first), text.substr(0, member));
  ASSERT_EQ(tolp_test::bgzf_members(first).size(), 1u);

  writer.write(text.data() + member, text.size() - member);
  EXPECT_EQ(read_file(written), first) << "a partial member went out early";
  writer.flush();
  EXPECT_EQ(tolp_test::gunzip_all(read_file(written)), text);
  // The full member and the flushed rest. The empty end-of-file member is not there yet; it comes
  // with close.
  EXPECT_EQ(tolp_test::bgzf_members(read_file(written)).size(), 2u);
  EXPECT_FALSE(tolp_test::file_exists(path)) << "named before commit";
  writer.close();
  writer.commit();
  const std::string closed = read_file(path);
  EXPECT_EQ(tolp_test::gunzip_all(closed), text);
  EXPECT_EQ(closed.substr(closed.size() - 28), tolp_internal::bgzf_eof_member());
}

TEST(GzipReader, EveryCutInsideAMemberFails) {
  TempDir dir;
  const std::string text = sample_text();
  const std::string whole = tolp_test::gzip_member(text) + tolp_test::gzip_member("@x\nA\n+\nI\n");
  const size_t first = tolp_test::gzip_member(text).size();
  const std::string path = dir.path("cut.gz");
  // Shorter cuts fail when the file is opened, with a different message.
  for (size_t cut = 2; cut < whole.size(); ++cut) {
    // A cut between the members leaves the first one whole.
    if (cut == first) continue;
    SCOPED_TRACE("cut at " + std::to_string(cut));
    write_file(path, whole.substr(0, cut));
    InputReader reader(path);
    std::vector<Read> block;
    const std::string expected = "gzip read failed: " + path + ": unexpected end of file";
    // 1000 is more than the 51 reads in the whole file, so a single call has to run into the cut.
    EXPECT_EQ(error_of([&] { reader->read_block(block, 1000); }), expected);
    // The error must repeat. An empty result on the second call would look like a normal end of
    // input to a caller that tries again.
    EXPECT_EQ(error_of([&] { reader->read_block(block, 1000); }), expected) << "not sticky";
  }
  write_file(path, whole.substr(0, first));
  EXPECT_EQ(read_bytes(path), text) << "a cut between members is a clean end";
}

TEST(ZstdReader, EveryCutInsideAFrameFails) {
  TempDir dir;
  const std::string text = sample_text();
  const std::string first = tolp_test::zstd_frame(text);
  const std::string whole = first + tolp_test::zstd_frame("@x\nA\n+\nI\n");
  const std::string path = dir.path("cut.zst");
  // Starts after the four signature bytes, for the same reason as the gzip test. Cuts just past
  // the first frame leave part of the next signature, which must count as truncation too.
  for (size_t cut = 4; cut < whole.size(); ++cut) {
    if (cut == first.size()) continue;
    SCOPED_TRACE("cut at " + std::to_string(cut));
    write_file(path, whole.substr(0, cut));
    InputReader reader(path);
    std::vector<Read> block;
    EXPECT_EQ(error_of([&] { reader->read_block(block, 1000); }), "zstd input truncated: " + path);
    EXPECT_EQ(error_of([&] { reader->read_block(block, 1000); }), "zstd input truncated: " + path);
  }
  write_file(path, first);
  EXPECT_EQ(read_bytes(path), text) << "a cut between frames is a clean end";
}

TEST(ZstdReader, CorruptFrameFailsWithTheLibrarysErrorName) {
  TempDir dir;
  const std::string path = dir.path("bad.zst");
  // Frame header descriptor with its reserved bit set.
  std::string bad = tolp_test::zstd_frame(sample_text());
  // Index 4 is the first byte after the signature. Leaving the signature intact lets the file
  // open, so the error comes from decoding.
  bad[4] = static_cast<char>(bad[4] | 0x08);
  write_file(path, bad);
  const std::string expected = "ZSTD_decompressStream failed: Unsupported frame parameter";
  EXPECT_EQ(error_of([&] { read_bytes(path); }), expected);
  // Trailing bytes that start no frame are corrupt input, not an end.
  write_file(path, tolp_test::zstd_frame("@r\nA\n+\nI\n") + "garbage!");
  // The first frame is valid, so the error arises where the reader looks for another frame.
  EXPECT_EQ(error_of([&] { read_bytes(path); }), "ZSTD_decompressStream failed: Unknown frame descriptor");
}

}  // namespace
