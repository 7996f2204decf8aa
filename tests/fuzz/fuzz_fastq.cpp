// Fuzz target for the FASTQ parser. Besides surviving any input, the parser
// must give the same reads and the same error (text and line) whatever the
// block size and whichever parsing path, and the reads it accepts must come
// back when written out as FASTQ and parsed again: unchanged, but for a
// field that ends in '\r', which the LF written after it turns into a CR LF
// line end (so a read whose sequence alone, or quality alone, ends in '\r'
// is one base longer on one line than on the other when read back, and is
// not written).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/read.h"
#include "io/fastq_faults.h"
#include "memory_reader.h"

namespace {

struct Parsed {
  std::vector<tolp::Read> reads;
  std::string error;
};

Parsed parse_with(tolp_internal::IReader& reader, size_t block_size) {
  Parsed parsed;
  std::vector<tolp::Read> block;
  try {
    do {
      reader.read_block(block, block_size);
      for (auto& read : block) parsed.reads.push_back(std::move(read));
    } while (block.size() == block_size);
    // Once a short block has ended the input, it stays ended.
    reader.read_block(block, block_size);
    if (!block.empty()) parsed.error = "reads after the end";
  } catch (const std::runtime_error& e) {
    // The records parsed before the bad line stay in the block.
    for (auto& read : block) parsed.reads.push_back(std::move(read));
    parsed.error = e.what();
  }
  return parsed;
}

Parsed parse(const std::string& text, size_t block_size) {
  tolp_fuzz::MemoryReader reader(text);
  return parse_with(reader, block_size);
}

bool starts_with(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

void drop_final_cr(std::string& field) {
  if (!field.empty() && field.back() == '\r') field.pop_back();
}

bool ends_in_cr(const std::string& field) { return !field.empty() && field.back() == '\r'; }

// The reads that keep lines of equal length when written out.
std::vector<tolp::Read> writable(const std::vector<tolp::Read>& reads) {
  std::vector<tolp::Read> kept;
  for (const auto& r : reads)
    if (ends_in_cr(r.sequence) == ends_in_cr(r.quality)) kept.push_back(r);
  return kept;
}

// The reads as they come back from their FASTQ text.
std::vector<tolp::Read> reread(std::vector<tolp::Read> reads) {
  for (auto& r : reads) {
    drop_final_cr(r.name);
    drop_final_cr(r.sequence);
    drop_final_cr(r.quality);
  }
  return reads;
}

bool known_fault(const std::string& error) {
  for (const char* what : {tolp_internal::kInvalidReadName, tolp_internal::kIncompleteRecord,
                           tolp_internal::kNoSeparator, tolp_internal::kNulByte,
                           tolp_internal::kLengthsDiffer})
    if (starts_with(error, what)) return true;
  return false;
}

std::string fastq_text(const std::vector<tolp::Read>& reads) {
  std::string text;
  for (const auto& r : reads) text += "@" + r.name + "\n" + r.sequence + "\n+\n" + r.quality + "\n";
  return text;
}

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_fastq: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Parsed one = parse(text, 1);
  const Parsed seven = parse(text, 7);
  require(one.reads == seven.reads, "reads depend on the block size");
  require(one.error == seven.error, "error depends on the block size");
  // The file streams' own parser must agree with the line-by-line one.
  tolp_fuzz::WindowedMemoryReader windowed(text, 5, false);
  const Parsed streamed = parse_with(windowed, 3);
  require(streamed.reads == one.reads, "the file streams' parser gives other reads");
  require(streamed.error == one.error, "the file streams' parser gives another error");
  require(one.error.empty() || known_fault(one.error), "unexpected error message");
  require(one.error.empty() || one.error.find(" (memory, line ") != std::string::npos,
          "error without its place");
  for (const auto& r : one.reads) {
    require((r.name + r.sequence + r.quality).find('\n') == std::string::npos,
            "newline inside a field");
    require((r.name + r.sequence + r.quality).find('\0') == std::string::npos,
            "NUL inside a field");
    require(r.sequence.size() == r.quality.size(), "sequence and quality lengths differ");
  }
  const std::vector<tolp::Read> written = writable(one.reads);
  const Parsed again = parse(fastq_text(written), 64);
  require(again.error.empty(), "written reads do not parse");
  require(again.reads == reread(written), "written reads parse differently");
  return 0;
}
