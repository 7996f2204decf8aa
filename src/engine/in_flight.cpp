#include "engine/in_flight.h"

#include <algorithm>

namespace tolp_internal {

namespace {

// Two blocks between reading and routing keep reading and processing busy
// while the encoders work on what was routed; every further token holds
// another block of every input in memory.
constexpr size_t kTokens = 2;

// A FASTQ job is compressed on all threads, so two keep every thread busy.
constexpr uint64_t kFastqBacklog = 2;

}  // namespace

BlocksInFlight blocks_in_flight(size_t threads, uint64_t block_bases) {
  BlocksInFlight in_flight;
  in_flight.tokens = kTokens;
  in_flight.fastq_backlog = kFastqBacklog;
  // A container block is encoded by about one thread, so those need about
  // one block for every two threads. More would only hold memory.
  in_flight.container_backlog = std::max<uint64_t>(2, threads / 2);
  in_flight.block_bases = block_bases;
  return in_flight;
}

}  // namespace tolp_internal
