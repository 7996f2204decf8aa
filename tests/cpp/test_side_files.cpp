/*
 * Checks the rules for files written beside the read outputs: clashing paths are refused up front,
 * a group of files is replaced as a whole or not at all, and the outputs of a failed call are
 * removed. Directory listings are compared as well as contents, so that a leftover temporary file
 * also fails a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "engine/side_files.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace {

using tolp_internal::CommittedOutputs;
using tolp_internal::NamedOutput;
using tolp_internal::SideFile;
using tolp_test::error_of;
using tolp_test::file_exists;
using tolp_test::read_file;
using tolp_test::TempDir;
using tolp_test::write_file;

TEST(SideFiles, ASideFileMayBeNoInputAndNoOtherOutput) {
  TempDir dir;
  const std::string input = dir.path("in.json");
  write_file(input, "@r\nA\n+\nI\n");
  const std::string out = dir.path("out.fastq");
  // The last field is the number shown in brackets, as in output[1]; the side files below carry 0
  // and are named without one.
  const std::vector<NamedOutput> outputs = {{out, "output", 1}, {dir.path("u.fastq"), "unpaired", 1}};
  struct Case {
    std::string side;
    std::string side_2;  // a second side file, or none
    std::string error;
  };
  // Apart from the input, none of these files exists, so the check must recognise two spellings of
  // one path without help from the file system's file identity. The message repeats both spellings
  // as given.
  const std::vector<Case> cases = {
      {dir.path("r.json"), dir.path("r_mqc.json"), "<no error>"},
      {input, "", "output path is also an input: " + input},
      {dir.path("./in.json"), "", "output path is also an input: " + dir.path("./in.json")},
      {out, "", "output[1] and report name the same file: " + out + ", " + out},
      {dir.path("./u.fastq"), "",
       "unpaired[1] and report name the same file: " + dir.path("u.fastq") + ", " +
           dir.path("./u.fastq")},
      {dir.path("r.json"), dir.path("./r.json"),
       "report and MultiQC file name the same file: " + dir.path("r.json") + ", " +
           dir.path("./r.json")},
  };
  for (const Case& c : cases) {
    std::vector<NamedOutput> side = {{c.side, "report", 0}};
    if (!c.side_2.empty()) side.push_back({c.side_2, "MultiQC file", 0});
    EXPECT_EQ(error_of([&] { tolp_internal::check_side_files({input}, outputs, side); }), c.error)
        << c.side;
  }
  // The check only compares paths: it neither creates a file nor leaves a probe behind.
  EXPECT_EQ(dir.files(), std::vector<std::string>{"in.json"});
}

TEST(SideFiles, AllAreWrittenAndRenamedTogether) {
  TempDir dir;
  const std::string report = dir.path("r.json");
  // An existing report must be replaced in full, not appended to or refused.
  write_file(report, "old\n");
  tolp_internal::write_side_files({{report, "{}\n"}, {dir.path("r_mqc.json"), "[]\n"}});
  EXPECT_EQ(read_file(report), "{}\n");
  EXPECT_EQ(read_file(dir.path("r_mqc.json")), "[]\n");
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"r.json", "r_mqc.json"}));
}

// A side file that cannot be created leaves the others as they were: no
// new file, no temporary one, an old one unchanged.
TEST(SideFiles, AFailureLeavesNoneOfThemChanged) {
  // The bad path comes second, so code that finished one file before starting the next would
  // already have replaced r.json.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"missing/r_mqc.json", "the folder {DIR}/missing does not exist"},
      {"folder", "Is a directory"},
  };
  for (const auto& [name, reason] : cases) {
    TempDir dir;
    std::filesystem::create_directory(dir.path("folder"));
    const std::string first = dir.path("r.json");
    const std::string second = dir.path(name);
    write_file(first, "old\n");
    try {
      tolp_internal::write_side_files({{first, "{}\n"}, {second, "[]\n"}});
      ADD_FAILURE() << name << ": no error";
    } catch (const tolp_internal::OpenError& e) {
      std::string expected = reason;
      // The temp folder is known only at run time, so the 6 characters of the placeholder, slash
      // included, are swapped for its path.
      if (expected.find("{DIR}/") != std::string::npos)
        expected.replace(expected.find("{DIR}/"), 6, dir.path(""));
      EXPECT_EQ(std::string(e.what()), "Failed to create " + second + ": " + expected);
      EXPECT_EQ(e.path(), second);
    }
    EXPECT_EQ(read_file(first), "old\n") << name;
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"folder", "r.json"})) << name;
  }
}

TEST(SideFiles, AFullDeviceIsAWriteErrorNamingIt) {
  // On Linux this device opens normally but fails writes with ENOSPC, so the error has to surface
  // as a WriteError and not as an OpenError.
  if (!file_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    tolp_internal::write_side_files({{"/dev/full", "{}\n"}});
    ADD_FAILURE() << "no error";
  } catch (const tolp_internal::WriteError& e) {
    EXPECT_EQ(std::string(e.what()), "write failed: /dev/full: No space left on device");
    EXPECT_EQ(e.path(), "/dev/full");
  }
}

TEST(SideFiles, OutputsOfAFailedCallAreRemovedUnlessKept) {
  TempDir dir;
  const std::string reads = dir.path("out.fastq");
  const std::string fifo = dir.path("pipe");
  // A pipe is not a regular file, so cleanup must leave it in place.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  write_file(reads, "@r\nA\n+\nI\n");
  {
    CommittedOutputs kept({reads});
    // Without this call the end of the scope would delete the file.
    kept.keep();
  }
  EXPECT_TRUE(file_exists(reads));
  // A link's target holds what the run wrote: it goes, with the link left.
  const std::string link = dir.path("link.fastq");
  std::filesystem::create_symlink(reads, link);
  {
    CommittedOutputs failed({fifo});
    // Paths can join after construction, and one that was never created must not disturb the
    // removal of the others.
    failed.add({link, dir.path("never-written.json")});
  }
  EXPECT_FALSE(file_exists(reads));
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"link.fastq", "pipe"}));
}

}  // namespace
