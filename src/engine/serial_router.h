// The serial engine's outputs: FASTQ paths receive each piece of a block as
// it is routed and end their compressed members per block; .tolp and .mem
// paths cut the stream of their reads into container blocks of exactly
// `blocksize` reads, whatever the input blocks were.
#ifndef TOLP_ENGINE_SERIAL_ROUTER_H
#define TOLP_ENGINE_SERIAL_ROUTER_H

#include <memory>
#include <string>
#include <vector>

#include "container/container_writer.h"
#include "container/mem_store.h"
#include "core/read.h"
#include "core/read_pointers.h"
#include "engine/output_files.h"
#include "engine/output_opener.h"
#include "engine/output_set.h"
#include "engine/read_buffer.h"
#include "engine/routed_block.h"
#include "io/fastq_writer.h"

namespace tolp_internal {

// One output of the serial engine.
class SerialOutput {
 public:
  SerialOutput(OpenedOutput opened, const tolp::TolpRunConfig& config);
  SerialOutput(const SerialOutput&) = delete;
  SerialOutput& operator=(const SerialOutput&) = delete;

  // Writes reads as part of the current block. A container output copies
  // them, as the reads of the next piece take their place.
  void write(const ReadPointers& reads);
  // Ends the current block: a compressed FASTQ output encodes all of its
  // text, cut as if it had come at once.
  void end_block();
  void close();
  void commit();
  void remove() noexcept;

 private:
  void encode_pending();

  std::unique_ptr<FastqWriter> fastq_;
  std::unique_ptr<ContainerWriter> container_;
  // Container reads not yet encoded: always fewer than `blocksize_`
  // between writes.
  ReadBuffer pending_;
  uint64_t blocksize_;
  int level_;
};

class SerialOutputRouter {
 public:
  SerialOutputRouter(const tolp::TolpRunConfig& config, MemStore& store,
                     const std::vector<std::string>& inputs,
                     const std::vector<std::string>& without_qualities,
                     const std::vector<NamedOutput>& named = {});

  // Writes one processed block, or piece of a block; first rethrows the
  // failure a kernel deferred to it.
  void write_routed(const RoutedBlock& block);
  // Writes reads to one output as part of the current block.
  void write_reads(const std::string& path, const ReadPointers& reads);
  void end_block();
  // Completes every output, then gives every file its final name.
  void finish();
  // Removes every output of a failed run; never throws.
  void cleanup_outputs() noexcept { outputs_.abandon(); }

 private:
  OutputSet<SerialOutput> outputs_;
};

}  // namespace tolp_internal

#endif
