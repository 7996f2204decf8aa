// Fixture helpers: a scratch directory removed with everything in it, and
// whole-file reads and writes.
#ifndef TOLP_TESTS_TEMP_DIR_H
#define TOLP_TESTS_TEMP_DIR_H

#include <string>
#include <vector>

#include "core/read.h"

namespace tolp_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Path of `name` inside the directory.
  std::string path(const std::string& name) const;
  // Names of the files in the directory, sorted.
  std::vector<std::string> files() const;

 private:
  std::string root_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
bool file_exists(const std::string& path);
// The temporary file an open writer of `path` is writing; throws unless
// there is exactly one.
std::string incomplete_file(const std::string& path);

// FASTQ text of the reads, four lines each.
std::string fastq_text(const std::vector<tolp::Read>& reads);
// Every read of `path` through InputReader, `block` reads per call, so that
// blocks larger and smaller than the data are both exercised. A .mem path
// is a plain file here, as InputReader itself sees it.
std::vector<tolp::Read> read_with_input_reader(const std::string& path, size_t block = 1000);
// n reads named r0, r1, ... with sequences of `length` bases.
std::vector<tolp::Read> make_reads(size_t n, size_t length = 8, const std::string& prefix = "r");

}  // namespace tolp_test

#endif
