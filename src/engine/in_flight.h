// How much the parallel engine keeps between reading an input and writing
// its outputs. Counts are in blocks: blocks of every input between
// reading and routing, and blocks' worth of reads waiting for the
// encoders and writers of the outputs. A run whose blocks were cut to a
// budget of bases (engine/run_inputs.h) bounds the waiting reads by bases
// as well, a block's worth being that budget: a kernel may make reads of
// many times a read's bases (merged pairs), and the reads of a run of
// long reads vary a hundredfold in length.
#ifndef TOLP_ENGINE_IN_FLIGHT_H
#define TOLP_ENGINE_IN_FLIGHT_H

#include <cstddef>
#include <cstdint>

namespace tolp_internal {

struct BlocksInFlight {
  size_t tokens = 0;               // blocks of every input between reading and routing
  uint64_t fastq_backlog = 0;      // blocks waiting for FASTQ encoders and writers
  uint64_t container_backlog = 0;  // the same for container outputs, all together
  uint64_t block_bases = 0;        // bases of a block's worth; 0: counted in reads only
};

// For a run at `threads` threads. `block_bases`: the budget of bases a
// block was cut to, or 0 when the run keeps the block size it was given.
BlocksInFlight blocks_in_flight(size_t threads, uint64_t block_bases);

}  // namespace tolp_internal

#endif
