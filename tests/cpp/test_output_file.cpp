/*
 * Tests output files that are written under a temporary name and take their real name only at
 * commit, and the check that two outputs do not name the same file. The working order is open,
 * write, close, commit; a commit before a successful close is refused, and a file that is dropped
 * or discarded leaves nothing in the folder. Devices, and writable files in folders that accept no
 * new entries, are written in place instead. OutputIdentities remembers each claimed output and
 * compares later claims with it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/output_files.h"
#include "io/output_file.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace {

using tolp_internal::NamedOutput;
using tolp_internal::OutputFile;
using tolp_internal::OutputIdentities;
using tolp_test::error_of;
using tolp_test::read_file;
using tolp_test::TempDir;
using tolp_test::write_file;

void write_text(OutputFile& file, const std::string& text) {
  file.write(text.data(), text.size(), "write failed");
}

TEST(OutputFile, TakesItsNameOnlyAtCommit) {
  TempDir dir;
  const std::string path = dir.path("out.fastq");
  write_file(path, "old\n");
  OutputFile file(path, "Failed to open ");
  write_text(file, "new\n");
  const std::string temporary = tolp_test::incomplete_file(path);
  // Finding the prefix at position 0 means the temporary name starts with the full target path, so
  // it lies in the same folder.
  EXPECT_EQ(temporary.rfind(path + ".tolp-incomplete-", 0), 0u) << temporary;
  EXPECT_EQ(read_file(path), "old\n");
  // The refused commit does no harm: the same object can still be closed and then committed.
  EXPECT_EQ(error_of([&] { file.commit(); }), "output was not completed: " + path);
  file.close("close failed");
  EXPECT_EQ(read_file(path), "old\n");
  file.commit();
  EXPECT_EQ(read_file(path), "new\n");
  // The temporary name is gone after the commit, not left beside the result.
  EXPECT_EQ(dir.files(), std::vector<std::string>{"out.fastq"});
}

TEST(OutputFile, AnUncommittedFileLeavesNothingBehind) {
  TempDir dir;
  const std::string path = dir.path("out.fastq");
  {
    OutputFile dropped(path, "Failed to open ");
    write_text(dropped, "text\n");
    // Closed but not committed: closing alone does not publish the file, and the destructor
    // removes it.
    dropped.close("close failed");
  }
  OutputFile discarded(path, "Failed to open ");
  discarded.discard();
  EXPECT_EQ(error_of([&] { discarded.commit(); }), "output was not completed: " + path);
  // The discarded object is still alive here, so discard() itself removed its file.
  EXPECT_TRUE(dir.files().empty());
}

TEST(OutputFile, TemporaryNamesNeverCollide) {
  TempDir dir;
  const std::string path = dir.path("same.fastq");
  std::vector<std::unique_ptr<OutputFile>> files;
  // All 50 stay open together on one path; a shared temporary name would leave fewer than 50 files
  // in the folder.
  for (int i = 0; i < 50; ++i) files.push_back(std::make_unique<OutputFile>(path, "open: "));
  EXPECT_EQ(dir.files().size(), 50u);
}

TEST(OutputFile, NewFilesGetTheUsualPermissions) {
  TempDir dir;
  const std::string path = dir.path("out.fastq");
  // The umask belongs to the whole process. It is fixed so that the result is known, 0666 without
  // 022 being 0644, and put back afterwards.
  const mode_t mask = ::umask(022);
  {
    OutputFile file(path, "open: ");
    file.close("close failed");
    file.commit();
  }
  ::umask(mask);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(OutputFile, ALinkKeepsPointingAtTheNewContent) {
  TempDir dir;
  const std::string target = dir.path("target.fastq"), link = dir.path("link.fastq");
  write_file(target, "old\n");
  std::filesystem::create_symlink(target, link);
  // Opened by the link's name: the commit has to replace the target's content and leave the link
  // itself a link.
  OutputFile file(link, "open: ");
  write_text(file, "new\n");
  file.close("close failed");
  file.commit();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file(target), "new\n");
}

TEST(OutputFile, DevicesAndFifosAreWrittenInPlace) {
  OutputFile null("/dev/null", "open: ");
  write_text(null, "gone\n");
  null.close("close failed");
  null.commit();
  // Putting a finished file in the device's place would leave a regular file here.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  OutputFile full("/dev/full", "open: ");
  // Writes to /dev/full fail for lack of space. The error has to come from the write itself, with
  // the path and the system's reason.
  EXPECT_EQ(error_of([&] { write_text(full, "x"); }),
            "write failed: /dev/full: No space left on device");
  // The failure was already reported, so close() does not raise it again; the commit is still
  // refused afterwards.
  EXPECT_EQ(error_of([&] { full.close("close failed"); }), "<no error>");
  EXPECT_EQ(error_of([&] { full.commit(); }), "output was not completed: /dev/full");
}

TEST(OutputFile, AWritableFileInAClosedFolderIsWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir;
  const std::string folder = dir.path("closed"), path = folder + "/out.fastq";
  std::filesystem::create_directory(folder);
  write_file(path, "old\n");
  ::chmod(folder.c_str(), 0555);
  {
    // Mode 0555 prevents a new file in the folder, so no temporary one can be made, but the
    // existing file can still be opened for writing.
    OutputFile file(path, "open: ");
    write_text(file, "new\n");
    file.close("close failed");
    file.commit();
  }
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(read_file(path), "new\n");
}

TEST(OutputFile, OpenFailuresGiveThePathAndTheReason) {
  TempDir dir;
  // A folder that is missing is named; other reasons are the system's.
  const std::string path = dir.path("missing/out.fastq");
  EXPECT_EQ(error_of([&] { OutputFile f(path, "Failed to open "); }),
            "Failed to open " + path + ": the folder " + dir.path("missing") + " does not exist");
  const std::string deeper = dir.path("missing/deeper/out.fastq");
  // Two levels are missing, and the message names the direct parent, not the topmost missing
  // folder.
  EXPECT_EQ(error_of([&] { OutputFile f(deeper, "Failed to open "); }),
            "Failed to open " + deeper + ": the folder " + dir.path("missing/deeper") +
                " does not exist");
  tolp_test::write_file(dir.path("file"), "x");
  const std::string under_file = dir.path("file/out.fastq");
  // The parent exists but is a regular file, so the missing-folder wording would be false and the
  // system's reason is given.
  EXPECT_EQ(error_of([&] { OutputFile f(under_file, "Failed to open "); }),
            "Failed to open " + under_file + ": Not a directory");
  EXPECT_EQ(error_of([&] { OutputFile f(dir.path(""), "Failed to open "); }).find("does not exist"),
            std::string::npos);
}

TEST(OutputIdentities, SpellingsOfOneFileAreRefused) {
  TempDir dir;
  std::filesystem::create_directory(dir.path("o"));
  const std::string a = dir.path("o/a.fastq"), a_dot = dir.path("o/./a.fastq"),
                    a_up = dir.path("o/../o/a.fastq"), b = dir.path("o/b.fastq");
  // The number is the output's place in its argument, with 0 for an argument named without an
  // index. The same spelling twice in one argument is accepted, but two spellings of one file are
  // refused there, and across arguments even the same spelling is. None of the .fastq files exist
  // yet, so those cases are settled by path.
  struct Case {
    const char* label;
    std::vector<NamedOutput> outputs;
    std::string error;
  } cases[] = {
      {"different files", {{a, "output", 1}, {b, "output", 2}}, "<no error>"},
      {"same path in one argument", {{a, "output", 1}, {a, "output", 2}}, "<no error>"},
      {"dot", {{a, "output", 1}, {a_dot, "output", 2}},
       "output[1] and output[2] name the same file: " + a + ", " + a_dot},
      {"parent", {{a, "output", 1}, {a_up, "output", 2}},
       "output[1] and output[2] name the same file: " + a + ", " + a_up},
      {"same path in two arguments", {{a, "output_merged", 0}, {a, "output_unmerged", 2}},
       "output_merged and output_unmerged[2] name the same file: " + a + ", " + a},
      {"keys by name", {{"x.mem", "output", 1}, {"x.mem", "other", 0}},
       "output[1] and other name the same file: x.mem, x.mem"},
      {"devices take many", {{"/dev/null", "a", 0}, {"/dev/null", "b", 0}}, "<no error>"},
  };
  for (const Case& c : cases) {
    // Claims add up within an object, so each case starts with a new one.
    OutputIdentities identities;
    EXPECT_EQ(error_of([&] {
                for (const NamedOutput& output : c.outputs) identities.claim(output);
              }),
              c.error)
        << c.label;
  }
  // Existing files are compared by what they are: a hard link too.
  write_file(a, "x");
  // Two different paths now lead to one file, which comparing paths alone would not reveal.
  std::filesystem::create_hard_link(a, b);
  OutputIdentities existing;
  existing.claim(NamedOutput{a, "output", 1});
  // Claimed by path alone, without an argument name, so the message uses a general description for
  // the second output.
  EXPECT_EQ(error_of([&] { existing.claim(b); }),
            "output[1] and an output of the kernel name the same file: " + a + ", " + b);
}

}  // namespace
