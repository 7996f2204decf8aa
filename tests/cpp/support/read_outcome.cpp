/*
 * Reads an input block by block into one list and records the message of the failure that stopped
 * it. All of it, opening included, runs inside the task arena, so TBB work started by the reader
 * stays within that arena's threads.
 */
#include "support/read_outcome.h"

#include <stdexcept>

#include <tbb/task_arena.h>

#include "io/input_reader.h"

namespace tolp_test {

std::ostream& operator<<(std::ostream& out, const ReadOutcome& outcome) {
  out << outcome.reads.size() << " reads";
  if (!outcome.reads.empty()) out << ", the last @" << outcome.reads.back().name;
  return out << ", error \"" << outcome.error << "\"";
}

ReadOutcome read_outcome(const std::string& path, bool parallel, size_t block, Parser parser) {
  ReadOutcome outcome;
  tbb::task_arena arena(4);
  arena.execute([&] {
    tolp_internal::InputReader reader(path, parallel);
    std::vector<tolp::Read> reads;
    try {
      // A short block marks the end: 250 reads in blocks of 100 arrive as 100, 100 and 50. With
      // exactly 200, a third, empty block ends the loop.
      do {
        // The qualified call in the else branch bypasses virtual dispatch and so runs IReader's
        // own version.
        if (parser == Parser::block)
          reader->read_block(reads, block);
        else
          reader->IReader::read_block(reads, block);
        for (tolp::Read& read : reads) outcome.reads.push_back(std::move(read));
      } while (reads.size() == block);
    } catch (const std::runtime_error& e) {
      for (tolp::Read& read : reads) outcome.reads.push_back(std::move(read));
      outcome.error = e.what();
    }
  });
  return outcome;
}

}  // namespace tolp_test
