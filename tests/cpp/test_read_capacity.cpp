// Memory that a run of long reads must not keep: read strings of recycled
// blocks that hold the capacity of the longest read they ever held, and
// input blocks that a routed block keeps although none of its routes
// points into them. Runs of short reads keep every capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/read.h"
#include "core/reused_string.h"
#include "engine/routed_block.h"
#include "io/input_reader.h"
#include "support/read_outcome.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp::Read;
using tolp_test::TempDir;

std::vector<Read> reads_of_length(size_t n, size_t length, const std::string& prefix) {
  std::vector<Read> reads;
  for (size_t i = 0; i < n; ++i)
    reads.emplace_back(prefix + std::to_string(i), std::string(length, "ACGT"[i % 4]),
                       std::string(length, 'I'));
  return reads;
}

// Blocks read one after another into one vector, as a recycled block is:
// each string's capacity stays close to its content once reads are long,
// and stays as it was while they are short.
TEST(ReadCapacity, RecycledReadsHoldAboutTheirContent) {
  struct Case {
    const char* what;
    size_t first_length, second_length;
    bool kept;  // the second block reuses the first block's buffers
  } cases[] = {
      {"short reads after longer short reads", 300, 150, true},
      {"long reads after far longer ones", 400000, 20000, false},
      {"long reads after a little longer ones", 100000, 95000, true},
      {"short reads after long ones", 200000, 150, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Read> first = reads_of_length(3, c.first_length, "a");
    std::vector<Read> second = reads_of_length(3, c.second_length, "b");
    std::vector<Read> both = first;
    both.insert(both.end(), second.begin(), second.end());
    for (const char* suffix : {".fastq", ".fastq.gz", ".tolp"}) {
      for (const bool parallel : {false, true}) {
        SCOPED_TRACE(std::string(suffix) + (parallel ? " parallel" : " serial"));
        const std::string path = dir.path(std::string("in") + suffix);
        tolp_test::write_reads(path, both);
        tolp_internal::InputReader reader(path, parallel);
        std::vector<Read> block;
        reader->read_block(block, 3);
        ASSERT_EQ(block, first);
        std::vector<size_t> capacities;
        for (const Read& read : block) capacities.push_back(read.quality.capacity());
        reader->read_block(block, 3);
        ASSERT_EQ(block, second);
        for (size_t i = 0; i < block.size(); ++i) {
          const size_t capacity = block[i].quality.capacity();
          if (c.kept)
            EXPECT_EQ(capacity, capacities[i]);
          else
            EXPECT_LE(capacity, std::max(tolp_internal::kKeptCapacity, c.second_length * 9 / 8));
        }
      }
    }
  }
}

// A block whose lines are more than a slice of the parser may collect
// still comes whole, in order.
TEST(ReadCapacity, ABlockOfLongReadsComesWhole) {
  TempDir dir;
  const std::vector<Read> reads = reads_of_length(12, 1000000, "long");
  const std::string path = dir.path("long.fastq");
  tolp_test::write_reads(path, reads);
  EXPECT_EQ(tolp_test::read_outcome(path, true, 12).reads, reads);
  EXPECT_EQ(tolp_test::read_outcome(path, true, 5).reads, reads);
}

// The outputs keep a routed block until its reads are written: it lets go
// of every input block no route points into, and keeps the reads it made.
TEST(ReadCapacity, ARoutedBlockLetsGoOfInputsNoRoutePointsInto) {
  struct Case {
    const char* what;
    bool route_first, route_second, make;
  } cases[] = {
      {"only made reads", false, false, true},
      {"the first input and made reads", true, false, true},
      {"the second input", false, true, false},
      {"both inputs", true, true, false},
      {"nothing", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tolp_internal::RoutedBlock routed;
    routed.joined.reset(2);
    for (size_t slot = 0; slot < 2; ++slot) {
      auto block = std::make_shared<tolp_internal::Block>();
      block->reads = reads_of_length(2, 10, "in" + std::to_string(slot) + "_");
      routed.joined.insert(block, slot);
    }
    routed.parts.resize(2);
    routed.parts[0].use_outputs({"out"});
    routed.parts[1].use_outputs({"out"});
    if (c.route_first) routed.parts[0].route(0, 0, 1);
    if (c.make) routed.parts[0].route_made(0, Read("made", "ACGT", "IIII"));
    if (c.route_second) routed.parts[1].route(0, 1, 0);
    routed.release_unrouted_inputs();
    EXPECT_EQ(routed.joined.blocks[0] != nullptr, c.route_first);
    EXPECT_EQ(routed.joined.blocks[1] != nullptr, c.route_second);
    std::vector<std::string> names;
    routed.for_each_output([&](const std::string&, const tolp_internal::ReadPointers& reads) {
      for (const Read* read : reads) names.push_back(read->name);
    });
    std::vector<std::string> expected;
    if (c.route_first) expected.push_back("in0_1");
    if (c.make) expected.push_back("made");
    if (c.route_second) expected.push_back("in1_0");
    EXPECT_EQ(names, expected);
  }
}

}  // namespace
