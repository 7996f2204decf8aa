// Every read of an input and the failure that ended it, as one value, so
// that the parsing paths of a reader can be compared in one EXPECT_EQ.
#ifndef TOLP_TESTS_READ_OUTCOME_H
#define TOLP_TESTS_READ_OUTCOME_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "core/read.h"

namespace tolp_test {

struct ReadOutcome {
  std::vector<tolp::Read> reads;  // including those of the block that failed
  std::string error;              // empty when the input ended cleanly
  bool operator==(const ReadOutcome& other) const {
    return reads == other.reads && error == other.error;
  }
};

std::ostream& operator<<(std::ostream& out, const ReadOutcome& outcome);

// The reader's own block parser, or IReader's parser driven by read_line.
enum class Parser { block, line };

// Reads `path` through InputReader in blocks of `block` reads, inside an
// arena of 4 threads; `parallel` opens it as a parallel run does, so that
// large slices of a block are built on several threads.
ReadOutcome read_outcome(const std::string& path, bool parallel, size_t block,
                         Parser parser = Parser::block);

}  // namespace tolp_test

#endif
