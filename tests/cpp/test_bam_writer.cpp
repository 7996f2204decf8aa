// Unaligned BAM output, read back with htslib itself: names and comment
// tags, flags of single reads and of pairs, qualities, the header of an
// empty output, bytes that do not depend on the thread count, and no file
// left by a failed run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "io/bam_writer.h"
#include "io/fastq_writer.h"
#include "io/hts_handles.h"
#include "ops/demux.h"
#include "ops/routing.h"
#include "support/error_of.h"
#include "support/random_bases.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_test::error_of;
using tolp_test::fastq_text;
using tolp_test::file_exists;
using tolp_test::read_file;
using tolp_test::TempDir;
using tolp_test::write_file;

// One record as htslib reads it.
struct BamRead {
  std::string qname;
  // Holds the FLAG value as stored; the tests compare it whole, so a bit too many fails them just
  // as a missing one does.
  int flag = 0;
  std::string sequence;
  std::string quality;  // Phred+33, as FASTQ holds it
  std::string tags;     // "TT:Z:value;" for each Z tag, in record order
  bool unplaced = false;  // tid, pos, mate tid and pos -1, mapq 0, no CIGAR
  // Every field takes part, so one EXPECT_EQ on two vectors of records checks names, flags, bases,
  // qualities, tags and placement together. A field added to the struct has to be added here too,
  // or a difference in it goes unseen.
  bool operator==(const BamRead& o) const {
    return qname == o.qname && flag == o.flag && sequence == o.sequence &&
           quality == o.quality && tags == o.tags && unplaced == o.unplaced;
  }
};

// GoogleTest prints records with this operator when a comparison fails. The word "placed" shows up
// only when unplaced is false, which no test here expects.
std::ostream& operator<<(std::ostream& out, const BamRead& r) {
  return out << "{" << r.qname << " " << r.flag << " " << r.sequence << " " << r.quality << " "
             << r.tags << (r.unplaced ? "" : " placed") << "}";
}

// Header text and records in file order, copied out of htslib's objects so that they outlive the
// open file.
struct BamFile {
  std::string header;
  std::vector<BamRead> reads;
};

// Reads the whole file into memory. Faults in opening, header, tags or records are thrown as
// std::runtime_error, so a test cannot mistake a damaged file for one with fewer reads.
BamFile read_bam(const std::string& path) {
  tolp_internal::HtsFilePtr file(hts_open(path.c_str(), "r"));
  if (!file) throw std::runtime_error("htslib cannot open " + path);
  // hts_open tells the format from the content, not from the name, and would also open SAM or
  // FASTQ text under a .bam name. This check is what proves that BAM was written.
  if (file->format.format != bam) throw std::runtime_error("not BAM: " + path);
  tolp_internal::SamHeaderPtr header(sam_hdr_read(file.get()));
  if (!header) throw std::runtime_error("no BAM header in " + path);
  BamFile result;
  result.header = sam_hdr_str(header.get());
  tolp_internal::BamRecordPtr record(bam_init1());
  int status;
  // sam_read1 gives -1 at the regular end of the file and a lower value on an error. Both end the
  // loop, so status is kept for the check after it. Each call overwrites the same record, hence
  // the copy into a BamRead.
  while ((status = sam_read1(file.get(), header.get(), record.get())) >= 0) {
    const bam1_t* b = record.get();
    BamRead read;
    read.qname = bam_get_qname(b);
    read.flag = b->core.flag;
    for (int i = 0; i < b->core.l_qseq; ++i) {
      // BAM packs two bases into a byte as 4-bit codes; bam_seqi takes out code i and the table
      // turns it into its letter.
      read.sequence += seq_nt16_str[bam_seqi(bam_get_seq(b), i)];
      // BAM stores the bare score, so a stored 0 becomes '!' and a stored 40 becomes 'I'.
      read.quality += static_cast<char>(bam_get_qual(b)[i] + 33);
    }
    read.unplaced = b->core.tid == -1 && b->core.pos == -1 && b->core.mtid == -1 &&
                    b->core.mpos == -1 && b->core.qual == 0 && b->core.n_cigar == 0;
    // Every tag written is of type Z: two letters, 'Z', a NUL-ended value.
    const char* aux = reinterpret_cast<const char*>(bam_get_aux(b));
    const char* end = aux + bam_get_l_aux(b);
    while (aux < end) {
      // The shortest tag is four bytes: two letters, the type and the NUL of an empty value.
      // Testing the length first keeps aux[2] inside the tag data.
      if (end - aux < 4 || aux[2] != 'Z') throw std::runtime_error("tag not of type Z");
      const std::string value(aux + 3);
      read.tags += std::string(aux, 2) + ":Z:" + value + ";";
      // Steps over letters and type, the value and its NUL: BC with the value ACGT takes 3 + 4 + 1
      // = 8 bytes.
      aux += 3 + value.size() + 1;
    }
    result.reads.push_back(read);
  }
  if (status != -1) throw std::runtime_error("BAM record fails to read in " + path);
  return result;
}

// What a reader gives back as the FASTQ header: QNAME, then the CO value
// after a space when there is one, else the carried tags after a tab.
std::string header_line(const BamRead& read) {
  std::string rendered, comment;
  // Kept apart from the text because an empty CO value still counts: it gives "r1 " with the
  // trailing space, not "r1".
  bool has_comment = false;
  for (size_t at = 0; at < read.tags.size();) {
    // Splitting at ';' works only while no tag value contains one; a test case with a ';' in its
    // comment would be cut short here.
    const size_t end = read.tags.find(';', at);
    const std::string tag = read.tags.substr(at, end - at);
    if (tag.compare(0, 5, "CO:Z:") == 0) {
      has_comment = true;
      comment = tag.substr(5);
    } else {
      rendered += (rendered.empty() ? "" : "\t") + tag;
    }
    at = end + 1;
  }
  // CO wins over the other tags because it holds the full comment. BC:Z:AC together with
  // CO:Z:BC:Z:AC extra gives "r1 BC:Z:AC extra", with the barcode not repeated.
  if (has_comment) return read.qname + " " + comment;
  return rendered.empty() ? read.qname : read.qname + "\t" + rendered;
}

// There is no @SQ line, since the records refer to no reference sequence.
const char kHeader[] = "@HD\tVN:1.6\tSO:unknown\n@PG\tID:tolp\tPN:tolp\n";
// FLAG bits: 0x1 paired, 0x4 unmapped, 0x8 mate unmapped, 0x40 first and 0x80 second of the pair.
// The two mate values come to 77 and 141.
const int kSingle = 0x4, kFirstMate = 0x1 | 0x4 | 0x8 | 0x40, kSecondMate = 0x1 | 0x4 | 0x8 | 0x80;

// Writes all reads as one block, without going through a convert run. The .bam ending of the path
// is all that asks for BAM here. The order of calls matters: threads are set before the first
// block, and commit follows close, as a file that is not committed does not stay.
void write_bam(const std::string& path, const std::vector<Read>& reads, unsigned segments = 1,
               int threads = 1) {
  tolp_internal::FastqWriter writer(path, 6, segments);
  writer.compress_on(threads);
  writer.write_block(reads);
  writer.close();
  writer.commit();
}

// Each case gives a FASTQ header, the QNAME and the tags as read_bam renders them. In these cases
// a comment made only of known tags, tab-separated and in the order BC, QT, RX, QX, needs no CO;
// the other comments are kept whole in CO, so that no text is lost.
TEST(BamWriter, CommentsBecomeTagsAndTheHeaderComesBackByteForByte) {
  const struct {
    const char* name;
    const char* qname;
    const char* tags;
  } cases[] = {
      {"r1", "r1", ""},
      {"r1/1", "r1/1", ""},
      {"r1\tBC:Z:ACGT", "r1", "BC:Z:ACGT;"},
      {"r1\tBC:Z:AC\tQT:Z:II\tRX:Z:GG\tQX:Z:FF", "r1",
       "BC:Z:AC;QT:Z:II;RX:Z:GG;QX:Z:FF;"},
      {"r1\tRX:Z:GGT", "r1", "RX:Z:GGT;"},
      {"r1\tBC:Z:", "r1", "BC:Z:;"},
      // Tags that the reader would render differently keep the comment too.
      {"r1 BC:Z:ACGT", "r1", "BC:Z:ACGT;CO:Z:BC:Z:ACGT;"},
      {"r1\tRX:Z:GG\tBC:Z:AC", "r1", "BC:Z:AC;RX:Z:GG;CO:Z:RX:Z:GG\tBC:Z:AC;"},
      {"r1\tBC:Z:A\tBC:Z:C", "r1", "BC:Z:A;CO:Z:BC:Z:A\tBC:Z:C;"},
      {"r1\tBC:Z:AC extra", "r1", "BC:Z:AC;CO:Z:BC:Z:AC extra;"},
      {"r1\tBC:Z:AC\t", "r1", "BC:Z:AC;CO:Z:BC:Z:AC\t;"},
      {"r1\tBC:Z:AC\t\tRX:Z:G", "r1", "BC:Z:AC;RX:Z:G;CO:Z:BC:Z:AC\t\tRX:Z:G;"},
      {"r1 1:N:0:ACGT", "r1", "CO:Z:1:N:0:ACGT;"},
      {"r1\tXX:Z:foo", "r1", "CO:Z:XX:Z:foo;"},
      {"r1\tBC:i:5", "r1", "CO:Z:BC:i:5;"},
      {"r1 ", "r1", "CO:Z:;"},
      {"r1  two spaces", "r1", "CO:Z: two spaces;"},
  };
  std::vector<Read> reads;
  for (const auto& c : cases) reads.push_back({c.name, "ACGT", "IIII"});
  TempDir dir;
  const std::string path = dir.path("tags.bam");
  write_bam(path, reads);
  const BamFile bam = read_bam(path);
  // Fatal, because the loop below indexes bam.reads by the position in reads.
  ASSERT_EQ(bam.reads.size(), reads.size());
  for (size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(reads[i].name);
    EXPECT_EQ(bam.reads[i].qname, cases[i].qname);
    EXPECT_EQ(bam.reads[i].tags, cases[i].tags);
    // A comment kept as CO comes back after a space, whatever separated it.
    std::string back = reads[i].name;
    // The separator sits right after the QNAME: in "r1\tXX:Z:foo" it is index 2, and the tab there
    // becomes a space. Later tabs stay, being part of the CO value.
    if (bam.reads[i].tags.find("CO:Z:") != std::string::npos)
      back[std::string(cases[i].qname).size()] = ' ';
    EXPECT_EQ(header_line(bam.reads[i]), back);
  }
}

// Naming one output path twice puts both inputs into a single BAM, the mates of a pair next to
// each other. A lone input gets the flags of single reads even when its names end in /1. The empty
// read b/1 must stay a record of its own, or b/2 would have no first mate.
TEST(BamWriter, RecordsAreUnmappedSinglesOrMatesByThePathsNamings) {
  const std::vector<Read> r1{{"a/1", "ACGTN", "!#5?~"}, {"b/1", "", ""}};
  const std::vector<Read> r2{{"a/2", "TTGCA", "IIIII"}, {"b/2", "G", "I"}};
  TempDir dir;
  write_file(dir.path("r1.fastq"), fastq_text(r1));
  write_file(dir.path("r2.fastq"), fastq_text(r2));
  // Both passes write to the same two paths, so the second one also has to replace existing
  // outputs.
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const std::string single = dir.path("single.bam"), pairs = dir.path("pairs.bam");
    run_tolp_convert({dir.path("r1.fastq")}, {single}, threads);
    run_tolp_convert({dir.path("r1.fastq"), dir.path("r2.fastq")}, {pairs, pairs}, threads);
    const std::vector<BamRead> singles{{"a/1", kSingle, "ACGTN", "!#5?~", "", true},
                                       {"b/1", kSingle, "", "", "", true}};
    const std::vector<BamRead> mates{{"a/1", kFirstMate, "ACGTN", "!#5?~", "", true},
                                     {"a/2", kSecondMate, "TTGCA", "IIIII", "", true},
                                     {"b/1", kFirstMate, "", "", "", true},
                                     {"b/2", kSecondMate, "G", "I", "", true}};
    EXPECT_EQ(read_bam(single).reads, singles);
    EXPECT_EQ(read_bam(pairs).reads, mates);
    EXPECT_EQ(read_bam(pairs).header, kHeader);
  }
}

TEST(BamWriter, EveryQualityScoreIsKeptExactly) {
  std::string all_scores, bases;
  // '!' to '~' are 94 characters, scores 0 to 93; having them all in one read shows that none is
  // clamped or binned.
  for (char q = '!'; q <= '~'; ++q) all_scores += q;
  bases.assign(all_scores.size(), 'A');
  // The cycle has five letters and a byte holds two bases, so each letter lands in both halves of
  // a byte.
  for (size_t i = 0; i < bases.size(); ++i) bases[i] = "ACGTN"[i % 5];
  TempDir dir;
  const std::string path = dir.path("q.bam");
  write_bam(path, {{"q", bases, all_scores}});
  const BamFile bam = read_bam(path);
  ASSERT_EQ(bam.reads.size(), 1u);
  EXPECT_EQ(bam.reads[0].quality, all_scores);
  EXPECT_EQ(bam.reads[0].sequence, bases);
}

TEST(BamWriter, ReadsABamRecordCannotHoldAreFormatErrorsNamingTheRead) {
  TempDir dir;
  const std::string path = dir.path("bad.bam");
  // BAM keeps the length of the name, closing NUL included, in one byte, which leaves 254
  // characters. The comment after the space does not count and is absent from the expected
  // message.
  const std::string long_name(255, 'n');
  // In the last case \x1f is 31, two below '!' (33), and would make a score of -2.
  const struct {
    Read read;
    std::string error;
  } cases[] = {
      {{long_name + " comment", "A", "I"},
       "read name longer than 254 bytes cannot be a BAM read name: " + long_name + " (writing " +
           path + ")"},
      {{"short", "ACG", "II"}, "read short has 2 qualities for 3 bases (writing " + path + ")"},
      {{"low", "AC", "I\x1f"}, "read low has a quality below '!' (writing " + path + ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Each case gets a new writer on the same path, and none of them is committed.
    tolp_internal::BamWriter writer(path, 6, 1);
    // Caught here and not with error_of because path() is checked as well. An exception of another
    // type is not caught and fails the test.
    try {
      writer.write(c.read);
      FAIL() << "no error";
    } catch (const tolp_internal::FormatError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
      EXPECT_EQ(error.path(), path);
    }
  }
  // A name of 254 bytes fits.
  write_bam(path, {{std::string(254, 'n'), "A", "I"}});
  EXPECT_EQ(read_bam(path).reads.at(0).qname, std::string(254, 'n'));
}

TEST(BamWriter, AnOutputWithoutReadsIsABamWithItsHeader) {
  TempDir dir;
  write_file(dir.path("empty.fastq"), "");
  for (int threads : {1, 3}) {
    const std::string path = dir.path("empty" + std::to_string(threads) + ".bam");
    run_tolp_convert({dir.path("empty.fastq")}, {path}, threads);
    const BamFile bam = read_bam(path);
    EXPECT_EQ(bam.header, kHeader);
    EXPECT_TRUE(bam.reads.empty());
    // The stream ends with BGZF's end-of-file block.
    const std::string bytes = read_file(path);
    // The length is passed because the block holds NUL bytes; without it the string would end
    // after the first four bytes.
    const std::string eof("\x1f\x8b\x08\x04\0\0\0\0\0\xff\x06\0BC\x02\0\x1b\0\x03\0\0\0\0\0\0\0\0\0",
                          28);
    // Fatal, because with a shorter file the unsigned subtraction below would wrap around.
    ASSERT_GE(bytes.size(), eof.size());
    EXPECT_EQ(bytes.substr(bytes.size() - eof.size()), eof);
  }
}

TEST(BamWriter, BytesAreTheSameAtEveryThreadCount) {
  // Enough reads for many BGZF blocks and several engine blocks.
  uint32_t state = 7;
  std::vector<Read> r1, r2;
  for (int i = 0; i < 30000; ++i) {
    // Lengths run from 60 to 149, so records differ in size and the cut to 50 bases for r2 always
    // has enough to take.
    const std::string bases = tolp_test::random_bases(60 + i % 90, state);
    std::string quality(bases.size(), 'I');
    // Scores 0 to 41, '!' to 'J'; varied values keep the data from compressing to almost nothing.
    for (char& q : quality) q = static_cast<char>('!' + tolp_test::next_random(state) % 42);
    const std::string name = "read" + std::to_string(i);
    // Two reads in three carry a BC tag; the rest have the comment x, which ends up as a CO tag.
    r1.push_back({name + (i % 3 ? "\tBC:Z:ACGT" : " x"), bases, quality});
    r2.push_back({name, bases.substr(0, 50), quality.substr(0, 50)});
  }
  TempDir dir;
  write_file(dir.path("r1.fastq"), fastq_text(r1));
  write_file(dir.path("r2.fastq"), fastq_text(r2));
  std::string single_bytes, pair_bytes;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const std::string single = dir.path("single.bam"), pairs = dir.path("pairs.bam");
    run_tolp_convert({dir.path("r1.fastq")}, {single}, threads);
    run_tolp_convert({dir.path("r1.fastq"), dir.path("r2.fastq")}, {pairs, pairs}, threads);
    // The pass with one thread supplies the reference bytes, so 1 must stay first in the list.
    if (threads == 1) {
      single_bytes = read_file(single);
      pair_bytes = read_file(pairs);
      ASSERT_EQ(read_bam(pairs).reads.size(), 60000u);
      continue;
    }
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole binary files.
    EXPECT_TRUE(read_file(single) == single_bytes);
    EXPECT_TRUE(read_file(pairs) == pair_bytes);
  }
  // The writer's own pool gives the bytes of one thread too.
  write_bam(dir.path("pool.bam"), r1, 1, 4);
  // write_bam hands over all 30000 reads at once, so equal bytes also show that the way reads are
  // grouped on their way to the writer leaves no trace.
  EXPECT_TRUE(read_file(dir.path("pool.bam")) == single_bytes);
}

TEST(BamWriter, PairsDemultiplexedIntoOneBamPerBarcodeStayMatesAtEveryThreadCount) {
  const std::vector<std::string> barcodes{"AAAA", "CCCC", "GGGG", "TTTT"};
  uint32_t state = 11;
  std::vector<Read> r1, r2;
  for (int i = 0; i < 20000; ++i) {
    const std::string name = "p" + std::to_string(i);
    // The index runs 0, 2, 0, 3, 1, 3 for the first six pairs, so the reads of the four files are
    // interleaved in the input.
    const std::string bases = barcodes[(i * 7 / 3) % 4] + tolp_test::random_bases(40, state);
    r1.push_back({name, bases, std::string(bases.size(), 'F')});
    r2.push_back({name, tolp_test::random_bases(30, state), std::string(30, '5')});
  }
  TempDir dir;
  write_file(dir.path("r1.fastq"), fastq_text(r1));
  write_file(dir.path("r2.fastq"), fastq_text(r2));
  std::vector<std::string> first_bytes;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    // The thread count in the name keeps the files of the two runs apart. Using the same format
    // for both mates sends them to one BAM.
    const std::string format = dir.path(std::to_string(threads) + "_{barcode}.bam");
    tolp_internal::demux({dir.path("r1.fastq"), dir.path("r2.fastq")}, {format, format},
                         barcodes, 0, threads, true);
    size_t records = 0;
    std::vector<std::string> bytes;
    for (const std::string& barcode : barcodes) {
      const std::string path = dir.path(std::to_string(threads) + "_" + barcode + ".bam");
      const BamFile bam = read_bam(path);
      bytes.push_back(read_file(path));
      // Fatal, because the loop reads record i + 1 as well.
      ASSERT_EQ(bam.reads.size() % 2, 0u);
      for (size_t i = 0; i < bam.reads.size(); i += 2) {
        const BamRead& first = bam.reads[i];
        const BamRead& second = bam.reads[i + 1];
        ASSERT_EQ(first.flag, kFirstMate);
        ASSERT_EQ(second.flag, kSecondMate);
        ASSERT_EQ(first.qname, second.qname);
        ASSERT_EQ(first.sequence.compare(0, 4, barcode), 0);
        // The number in the name, 123 in "p123", is the index into r2. Comparing the bases there
        // proves that the second record is the real mate, not just one with the right name and
        // flag.
        const size_t at = std::stoul(first.qname.substr(1));
        ASSERT_EQ(second.sequence, r2[at].sequence);
      }
      records += bam.reads.size() / 2;
    }
    // Only the four barcode files are counted, so a full total means that no pair went to NO_MATCH
    // or MULTI_MATCH.
    EXPECT_EQ(records, r1.size());
    if (threads == 1)
      first_bytes = bytes;
    else
      EXPECT_TRUE(bytes == first_bytes);
  }
}

TEST(BamWriter, AFailedRunLeavesNoFile) {
  TempDir dir;
  // The fault comes after enough reads to have written BGZF blocks.
  std::string text = fastq_text(tolp_test::make_reads(70000, 40));
  // This last record has 4 bases but 2 qualities.
  text += "@cut\nACGT\n+\nII\n";
  write_file(dir.path("in.fastq"), text);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    EXPECT_NE(error_of([&] { run_tolp_convert({dir.path("in.fastq")}, {dir.path("out.bam")},
                                              threads); }),
              "<no error>");
    // Compares the whole folder, so a leftover under some other name fails the test as well as
    // out.bam would.
    EXPECT_EQ(dir.files(), std::vector<std::string>{"in.fastq"});
  }
  // A writer that is never committed removes its file.
  {
    tolp_internal::BamWriter writer(dir.path("dropped.bam"), 6, 1);
    writer.write({"r", "A", "I"});
    // Closing alone does not keep the file. The inner scope makes the writer's destructor run
    // before the folder is checked.
    writer.close();
  }
  EXPECT_EQ(dir.files(), std::vector<std::string>{"in.fastq"});
}

TEST(BamWriter, OutputsOfOtherAlignmentFormatsAndFastaInputsAreRefused) {
  TempDir dir;
  write_file(dir.path("in.fastq"), "@r\nA\n+\nI\n");
  write_file(dir.path("in.fa"), ">r\nA\n");
  // The upper-case .CRAM shows that the case of the ending does not matter; the messages repeat
  // each path as it was given.
  const struct {
    std::string input;
    std::string output;
    std::string error;
  } cases[] = {
      {dir.path("in.fastq"), dir.path("out.sam"),
       "SAM and CRAM outputs are not written yet (BAM is): " + dir.path("out.sam")},
      {dir.path("in.fastq"), dir.path("out.CRAM"),
       "SAM and CRAM outputs are not written yet (BAM is): " + dir.path("out.CRAM")},
      {dir.path("in.fa"), dir.path("out.bam"),
       "writing " + dir.path("out.bam") +
           " needs base qualities, and a FASTA input has no qualities: " + dir.path("in.fa")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { run_tolp_convert({c.input}, {c.output}, 1); }), c.error);
    EXPECT_FALSE(file_exists(c.output));
  }
}

}  // namespace
