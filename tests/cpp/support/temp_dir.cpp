/*
 * Gives tests a private scratch directory and the data to fill it. A TempDir creates its directory
 * when constructed and deletes it when destroyed, so paths taken from it are valid only while it
 * lives. The free functions share no state and report failures by throwing, which ends a test at
 * the faulty step.
 */
#include "support/temp_dir.h"

#include "io/input_reader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tolp_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolp-test-XXXXXX").string();
  // mkdtemp overwrites the X's in the buffer itself, so the real name exists only after this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TempDir::path(const std::string& name) const { return root_ + "/" + name; }

std::vector<std::string> TempDir::files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_))
    names.push_back(entry.path().filename().string());
  // Directory iteration order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  // An empty file sets failbit on content, not on in, and still yields "".
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::string incomplete_file(const std::string& path) {
  const std::filesystem::path final_path(path);
  const std::string prefix = final_path.filename().string() + ".tolp-incomplete-";
  std::vector<std::string> found;
  // The path needs a directory part, since a bare name has an empty parent to iterate.
  for (const auto& entry : std::filesystem::directory_iterator(final_path.parent_path()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
  if (found.size() != 1)
    throw std::runtime_error(std::to_string(found.size()) + " temporary files of " + path);
  return found[0];
}

std::string fastq_text(const std::vector<tolp::Read>& reads) {
  std::string text;
  for (const auto& r : reads) text += "@" + r.name + "\n" + r.sequence + "\n+\n" + r.quality + "\n";
  return text;
}

std::vector<tolp::Read> read_with_input_reader(const std::string& path, size_t block) {
  tolp_internal::InputReader reader(path);
  std::vector<tolp::Read> all, part;
  // A block shorter than asked for ends the loop.
  do {
    reader->read_block(part, block);
    all.insert(all.end(), part.begin(), part.end());
  } while (part.size() == block);
  return all;
}

std::vector<tolp::Read> make_reads(size_t n, size_t length, const std::string& prefix) {
  static const char bases[] = "ACGT";
  std::vector<tolp::Read> reads;
  reads.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::string seq, qual;
    for (size_t j = 0; j < length; ++j) {
      // Bases depend only on i and j, so runs repeat exactly: read 0 starts ATGC, read 1 TGCA.
      seq.push_back(bases[(i * 7 + j * 3) % 4]);
      // Qualities cycle through 40 characters, '#' to 'J'.
      qual.push_back(static_cast<char>('#' + (i + j) % 40));
    }
    reads.emplace_back(prefix + std::to_string(i), seq, qual);
  }
  return reads;
}

}  // namespace tolp_test
