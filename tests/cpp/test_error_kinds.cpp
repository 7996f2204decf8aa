// Which kind of error each input or output fault throws and which path it
// names, through a whole run (serial and parallel) and at the reader level,
// where a failure must keep its kind when it is thrown again.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "container/block_format.h"
#include "container/mem_store.h"
#include "core/options.h"
#include "core/errors.h"
#include "io/input_reader.h"
#include "io/output_file.h"
#include "ops/routing.h"
#include "support/compression.h"
#include "support/temp_dir.h"

namespace {

using tolp_internal::FormatError;
using tolp_internal::OpenError;
using tolp_internal::TolpError;
using tolp_internal::TruncatedInputError;
using tolp_internal::WriteError;
using tolp_test::TempDir;
using tolp_test::write_file;

// What `f` threw: its kind ("open", "format", "truncated", "write",
// "argument", "in use", "untyped" for any other std::exception, "none")
// and the path it names.
struct Outcome {
  std::string kind;
  // Empty when the error names no path, as for argument errors or a fault in a bare stream.
  std::string path;
};

bool operator==(const Outcome& a, const Outcome& b) { return a.kind == b.kind && a.path == b.path; }

// Lets a failed comparison print as "truncated [path]" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << o.kind << " [" << o.path << "]";
}

template <typename F>
Outcome outcome_of(F&& f) {
  // The first matching handler wins, so a narrower kind has to stand before a wider one. An
  // InUseError is also an ArgumentError: with those two handlers swapped, a held key would be
  // reported as "argument". std::exception comes last for the same reason.
  try {
    f();
  } catch (const TruncatedInputError& e) {
    return {"truncated", e.path()};
  } catch (const FormatError& e) {
    return {"format", e.path()};
  } catch (const OpenError& e) {
    return {"open", e.path()};
  } catch (const WriteError& e) {
    return {"write", e.path()};
  } catch (const tolp_internal::InUseError&) {
    return {"in use", ""};
  } catch (const tolp_internal::ArgumentError&) {
    return {"argument", ""};
  } catch (const std::exception&) {
    return {"untyped", ""};
  }
  return {"none", ""};
}

std::string fastq_of(size_t n) { return tolp_test::fastq_text(tolp_test::make_reads(n, 30)); }

// `bytes` without its last `n`.
std::string cut(const std::string& bytes, size_t n) { return bytes.substr(0, bytes.size() - n); }

// Counts from the end starting at 1, so `from_end` must lie between 1 and the size: 1 is the last
// byte. The XOR changes one bit, so the byte is sure to differ.
std::string flipped(std::string bytes, size_t from_end) {
  bytes[bytes.size() - from_end] ^= 0x10;
  return bytes;
}

// A file written by the engine itself (BGZF gzip, checksummed Zstandard,
// the block container), from `reads` plain reads.
std::string encoded_by_engine(const TempDir& dir, const std::string& name, size_t reads) {
  // The output's name is part of the source's name, so several encoded files can share a folder.
  // The source still ends in .fastq and is read as plain text.
  const std::string plain = dir.path("source-" + name + ".fastq");
  write_file(plain, fastq_of(reads));
  const std::string out = dir.path(name);
  // The ending of `out` selects the encoding, so the caller chooses it through `name`.
  run_tolp_convert({plain}, {out}, 1);
  return tolp_test::read_file(out);
}

// A case holds a recipe instead of a path, because the folder for its input exists only while the
// test runs it.
struct InputCase {
  const char* what;
  const char* kind;
  // Makes the input in `dir`; returns its path.
  std::function<std::string(const TempDir&)> make;
};

// Returns the path, so that a case can make its input in a single expression.
std::string file_with(const TempDir& dir, const std::string& name, const std::string& bytes) {
  write_file(dir.path(name), bytes);
  return dir.path(name);
}

// The table is built once, at the first call. Its functions create nothing until a test calls them
// with a folder.
const std::vector<InputCase>& input_cases() {
  static const std::vector<InputCase> cases = {
      {"missing plain input", "open", [](const TempDir& d) { return d.path("missing.fastq"); }},
      {"missing gzip input", "open", [](const TempDir& d) { return d.path("missing.fastq.gz"); }},
      {"missing zstd input", "open", [](const TempDir& d) { return d.path("missing.fastq.zst"); }},
      {"missing .tolp input", "open", [](const TempDir& d) { return d.path("missing.tolp"); }},
      {"a folder as input", "open",
       [](const TempDir& d) {
         // On Linux a folder can be opened for reading and fails at the read that follows. The
         // fault must still count as "open", not as damaged content.
         const std::string folder = d.path("folder.fastq");
         ::mkdir(folder.c_str(), 0700);
         return folder;
       }},
      {"a record without '@'", "format",
       [](const TempDir& d) { return file_with(d, "bad.fastq", fastq_of(300) + "junk\nA\n+\nI\n"); }},
      {"a record cut after its name", "truncated",
       [](const TempDir& d) { return file_with(d, "cut.fastq", fastq_of(300) + "@last\n"); }},
      {"a quality line cut short", "truncated",
       [](const TempDir& d) { return file_with(d, "short.fastq", cut(fastq_of(300), 5)); }},
      {"a gzip member cut in its data", "truncated",
       [](const TempDir& d) {
         // Taking 100 bytes removes the 8-byte gzip trailer and 92 bytes of compressed data before
         // it, so the decoder runs dry inside the data.
         return file_with(d, "cut.fastq.gz", cut(tolp_test::gzip_member(fastq_of(3000)), 100));
       }},
      {"a gzip member with a wrong CRC-32", "format",
       [](const TempDir& d) {
         // A gzip member ends with four bytes of CRC-32 and four of length, so the eighth byte
         // from the end is the first of the CRC. The data still decodes in full, and the checksum
         // comparison alone can find the fault.
         return file_with(d, "crc.fastq.gz", flipped(tolp_test::gzip_member(fastq_of(300)), 8));
       }},
      {"BGZF cut before its end", "truncated",
       [](const TempDir& d) {
         // A BGZF file normally ends with an empty block of 28 bytes. Taking 40 removes that block
         // and cuts 12 bytes from the one before it.
         return file_with(d, "cut-bgzf.fastq.gz", cut(encoded_by_engine(d, "w.fastq.gz", 3000), 40));
       }},
      {"gzip text under a gzip name without the signature", "format",
       [](const TempDir& d) { return file_with(d, "fake.fastq.gz", fastq_of(3)); }},
      {"a gzip file of one byte", "truncated",
       [](const TempDir& d) { return file_with(d, "one.fastq.gz", "\x1f"); }},
      {"a cut zstd frame", "truncated",
       [](const TempDir& d) {
         // A frame that stops early is a short input, unlike the next case, where all bytes are
         // there but one is wrong.
         return file_with(d, "cut.fastq.zst", cut(tolp_test::zstd_frame(fastq_of(300)), 10));
       }},
      {"a zstd frame whose checksum differs", "format",
       [](const TempDir& d) {
         // With a content checksum, a Zstandard frame ends in its four bytes. Changing the last
         // byte leaves the compressed data as it was and makes the sum disagree.
         return file_with(d, "sum.fastq.zst", flipped(encoded_by_engine(d, "w.fastq.zst", 300), 1));
       }},
      {"a .tolp file of FASTQ text", "format",
       [](const TempDir& d) { return file_with(d, "text.tolp", fastq_of(3)); }},
      {"an empty .tolp file", "truncated", [](const TempDir& d) { return file_with(d, "e.tolp", ""); }},
      {"a .tolp block cut short", "truncated",
       [](const TempDir& d) { return file_with(d, "cut.tolp", cut(encoded_by_engine(d, "w.tolp", 300), 5)); }},
      {"a .tolp block with a changed byte", "format",
       [](const TempDir& d) {
         // The container ends with the Zstandard frame of the last block's qualities, so the third
         // byte from the end lies in that frame's checksum.
         return file_with(d, "damaged.tolp", flipped(encoded_by_engine(d, "w.tolp", 300), 3));
       }},
  };
  return cases;
}

TEST(ErrorKinds, InputFaultsThrowTheirKindNamingTheInput) {
  // Each case gets a folder of its own, so files left by one can't affect the next.
  for (const InputCase& c : input_cases()) {
    TempDir dir;
    const std::string input = c.make(dir);
    const std::string output = dir.path("out.fastq");
    for (int threads : {1, 4}) {
      // One thread takes the serial path and four the parallel one. Both must report the same kind
      // and the path exactly as it was passed in.
      EXPECT_EQ(outcome_of([&] { run_tolp_convert({input}, {output}, threads); }),
                (Outcome{c.kind, input}))
          << c.what << ", threads " << threads;
      // In many cases hundreds of good records come before the fault. They must not be left behind
      // as an output that looks complete.
      EXPECT_FALSE(tolp_test::file_exists(output)) << c.what;
    }
  }
}

TEST(ErrorKinds, AFaultInTheSecondInputNamesThatInput) {
  TempDir dir;
  const std::string good = file_with(dir, "good.fastq", fastq_of(300));
  // The first input is complete, so naming it, or simply the first path of the run, would be
  // caught.
  const std::string bad = file_with(dir, "bad.fastq", cut(fastq_of(300), 40));
  for (int threads : {1, 4}) {
    EXPECT_EQ(outcome_of([&] {
                run_tolp_convert({good, bad}, {dir.path("1.fastq"), dir.path("2.fastq")}, threads);
              }),
              (Outcome{"truncated", bad}))
        << "threads " << threads;
  }
}

TEST(ErrorKinds, OutputFaultsThrowTheirKindNamingTheOutput) {
  TempDir dir;
  const std::string input = file_with(dir, "in.fastq", fastq_of(300));
  struct Case {
    const char* what;
    std::string output;
    const char* kind;
  };
  // The path made from an empty name is the temporary folder itself.
  std::vector<Case> cases = {
      {"a missing folder", dir.path("no/out.fastq"), "open"},
      {"a missing folder for gzip", dir.path("no/out.fastq.gz"), "open"},
      {"a missing folder for .tolp", dir.path("no/out.tolp"), "open"},
      {"a folder as output", dir.path(""), "open"},
  };
  struct stat info;
  // Linux provides this device: opening it works and writing fails for lack of space, so the kind
  // is "write" and not "open". Where it doesn't exist, the case is left out.
  if (::stat("/dev/full", &info) == 0) cases.push_back({"a full device", "/dev/full", "write"});
  for (const Case& c : cases) {
    for (int threads : {1, 4}) {
      // The input is good in all cases, so the path in the error has to be the output's.
      EXPECT_EQ(outcome_of([&] { run_tolp_convert({input}, {c.output}, threads); }),
                (Outcome{c.kind, c.output}))
          << c.what << ", threads " << threads;
    }
  }
}

// Refused arguments are ArgumentErrors, which name no path; a .mem key
// that a running job holds is an InUseError, one of them.
TEST(ErrorKinds, RefusedArgumentsAreArgumentErrors) {
  TempDir dir;
  const std::string input = file_with(dir, "in.fastq", fastq_of(3));
  const std::string out = dir.path("out.fastq");
  // The calls are stored unrun, and each is made inside outcome_of. Two outputs that differ only
  // by "./" are one file, so comparing the text of the paths would not be enough to refuse them.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"an output that is an input", [&] { run_tolp_convert({input}, {input}, 1); }},
      {"no input", [&] { run_tolp_convert({}, {}, 1); }},
      {"two spellings of one output",
       [&] { run_tolp_convert({input, input}, {out, dir.path("./out.fastq")}, 1); }},
      {"a block size out of range", [] { tolp_options("blocksize", 0, true); }},
      {"an unknown option", [] { tolp_options("no_such_option", 1, true); }},
      {"a chunk size of 0", [&] { run_tolp_chunk({input}, {dir.path("part_")}, "fastq", 0, 1); }},
      {"an amount above 1", [&] { run_tolp_downsample({input}, {out}, 2, 1); }},
  };
  std::vector<std::pair<const char*, std::function<void()>>> fifo_cases;
  // These two calls are expected to be refused only where the engine reports that it has no FIFO
  // support.
  if (!tolp_fifo_supported()) {
    fifo_cases = {
        {"a .fifo output", [&] { run_tolp_convert({input}, {dir.path("out.fifo")}, 1); }},
        {"a .fifo input", [&] { run_tolp_convert({dir.path("in.fifo")}, {out}, 1); }},
    };
  }
  for (const auto& [what, call] : fifo_cases)
    EXPECT_EQ(outcome_of(call), (Outcome{"argument", ""})) << what;
  for (const auto& [what, call] : cases) EXPECT_EQ(outcome_of(call), (Outcome{"argument", ""})) << what;
  // Several refused calls were given this output, and none may have created it.
  EXPECT_FALSE(tolp_test::file_exists(out));

  tolp_internal::MemStore store;
  // The holder keeps the key until the test ends, so the second writer asks for a key in use. The
  // store is declared first and so is destroyed after the holder that refers to it.
  tolp_internal::MemKeyWriter holder("held.mem", store);
  EXPECT_EQ(outcome_of([&] { tolp_internal::MemKeyWriter second("held.mem", store); }),
            (Outcome{"in use", ""}));
}

// A reader that failed keeps failing with the same kind and path, so a
// second call never passes a damaged file for a shorter complete one.
TEST(ErrorKinds, AReaderRepeatsItsFailureWithItsKind) {
  TempDir dir;
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"cut.fastq.gz", cut(tolp_test::gzip_member(fastq_of(3000)), 100)},
      {"crc.fastq.gz", flipped(tolp_test::gzip_member(fastq_of(300)), 8)},
      {"cut.fastq.zst", cut(tolp_test::zstd_frame(fastq_of(3000)), 10)},
  };
  for (const auto& [name, bytes] : inputs) {
    const std::string path = file_with(dir, name, bytes);
    // Both ways of decoding must remember the failure. In the parallel one the fault may arise
    // away from the calling thread and still has to arrive with its kind and path.
    for (bool parallel : {false, true}) {
      tolp_internal::InputReader reader(path, parallel);
      std::vector<tolp::Read> reads;
      const Outcome first = outcome_of([&] {
        // Reads on until a short block or an exception. If the damage went unnoticed, the loop
        // would end at a short block and the kind would be "none", which the check below rejects.
        for (;;) {
          reader->read_block(reads, 100);
          if (reads.size() < 100) break;
        }
      });
      EXPECT_NE(first.kind, "none") << name;
      EXPECT_EQ(first.path, path) << name;
      // Compared with the first outcome rather than with a fixed kind: what counts is that asking
      // again gives neither an empty block nor another error.
      EXPECT_EQ(outcome_of([&] { reader->read_block(reads, 100); }), first) << name;
    }
  }
}

TEST(ErrorKinds, OutputFileFailuresAreOpenOrWriteErrors) {
  TempDir dir;
  const std::string missing = dir.path("no/out.fastq");
  EXPECT_EQ(outcome_of([&] { tolp_internal::OutputFile file(missing, "Failed to open "); }),
            (Outcome{"open", missing}));
  struct stat info;
  if (::stat("/dev/full", &info) == 0) {
    tolp_internal::OutputFile full("/dev/full", "Failed to open ");
    // A single byte must already fail in write() itself, and the error names the device although
    // the call passes only a message.
    EXPECT_EQ(outcome_of([&] { full.write("x", 1, "write failed"); }), (Outcome{"write", "/dev/full"}));
  }
  const std::string path = dir.path("out.fastq");
  tolp_internal::OutputFile unfinished(path, "Failed to open ");
  // Committing straight after opening is refused as a write error that names the destination, so
  // an output can't be put in place before it is finished.
  EXPECT_EQ(outcome_of([&] { unfinished.commit(); }), (Outcome{"write", path}));
}

// The block decoder knows no file: the .tolp reader names it, and a bare
// stream's fault has no path.
TEST(ErrorKinds, BlockDecodingFaultsGetThePathFromTheirReader) {
  // Three bytes are too few for a header, so this is a cut input. The 16 bytes below are enough to
  // judge and simply don't match, which makes them a format error.
  std::istringstream cut_header(std::string("TOL"));
  EXPECT_EQ(outcome_of([&] { tolp_internal::read_file_header(cut_header, 1); }),
            (Outcome{"truncated", ""}));
  std::istringstream foreign(std::string(16, 'x'));
  EXPECT_EQ(outcome_of([&] { tolp_internal::read_file_header(foreign, 1); }), (Outcome{"format", ""}));
  TempDir dir;
  const std::string path = file_with(dir, "x.tolp", std::string(16, 'x'));
  // The same 16 bytes now come from a file, and the error has gained its path on the way through
  // the reader.
  EXPECT_EQ(outcome_of([&] { tolp_internal::InputReader reader(path); }), (Outcome{"format", path}));
}

TEST(ErrorKinds, RethrowingKeepsTheKindAndTheFirstPath) {
  // The generic parameter keeps the exact type of the error, so `throw error` throws that type and
  // not a base class.
  const auto named = [](auto error, const std::string& path) {
    return outcome_of([&] {
      try {
        throw error;
      } catch (...) {
        // Called inside the handler because it works on the exception being handled, which it is
        // not given as an argument.
        tolp_internal::rethrow_naming(path);
      }
    });
  };
  EXPECT_EQ(named(TruncatedInputError("cut"), "a"), (Outcome{"truncated", "a"}));
  // A path already present wins, since the code nearest to the fault knows the file best; an outer
  // caller fills in a missing path only.
  EXPECT_EQ(named(FormatError("bad", "first"), "second"), (Outcome{"format", "first"}));
  // A plain runtime_error has no place for a path and must not turn into a typed error.
  EXPECT_EQ(named(std::runtime_error("plain"), "a"), (Outcome{"untyped", ""}));

  // rephrased() returns an exception pointer instead of throwing, so the result has to be rethrown
  // before its kind can be seen.
  const auto rephrased = [](auto error) {
    return outcome_of([&] { std::rethrow_exception(tolp_internal::rephrased(error, "new words", "p")); });
  };
  EXPECT_EQ(rephrased(TruncatedInputError("x")), (Outcome{"truncated", "p"}));
  EXPECT_EQ(rephrased(FormatError("x")), (Outcome{"format", "p"}));
  EXPECT_EQ(rephrased(OpenError("x")), (Outcome{"open", "p"}));
  EXPECT_EQ(rephrased(WriteError("x")), (Outcome{"write", "p"}));
  // The path "p" is passed here too, but argument errors carry none, so it is dropped while the
  // kind stays.
  EXPECT_EQ(rephrased(tolp_internal::ArgumentError("x")), (Outcome{"argument", ""}));
  EXPECT_EQ(rephrased(tolp_internal::InUseError("x")), (Outcome{"in use", ""}));
  EXPECT_EQ(rephrased(std::runtime_error("x")), (Outcome{"untyped", ""}));
  // Outcome leaves out the message, so the replacement of the words is checked separately.
  try {
    std::rethrow_exception(tolp_internal::rephrased(OpenError("x"), "new words", "p"));
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "new words");
  }
}

}  // namespace
