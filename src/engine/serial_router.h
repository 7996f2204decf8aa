// The serial engine's open outputs: one writer per path, opened on the
// first reads routed to it, owned until the run ends. FASTQ paths get a
// FastqWriter and receive each input block's reads at once; .tolp and .mem
// paths get a block sink that cuts the stream of their reads into container
// blocks of exactly `blocksize` reads, whatever the input blocks were.
#ifndef TOLP_ENGINE_SERIAL_ROUTER_H
#define TOLP_ENGINE_SERIAL_ROUTER_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "container/mem_store.h"
#include "container/container_writer.h"
#include "core/read.h"
#include "engine/read_buffer.h"
#include "engine/routed_block.h"
#include "engine/output_files.h"
#include "engine/output_opener.h"
#include "io/fastq_writer.h"

namespace tolp_internal {

// One block-format output: its writer and the reads not yet encoded
// (always fewer than `blocksize` between blocks).
struct SerialTolpSink {
  std::unique_ptr<ContainerWriter> writer;
  ReadBuffer pending;
};

class SerialOutputRouter {
 public:
  // `inputs` are the run's input paths: no output may overwrite one of
  // them, and no .mem output may be one of the input keys. The `named`
  // outputs are checked against each other and opened at once, so that
  // each exists after the run even when it gets no read.
  SerialOutputRouter(const tolp::TolpRunConfig* config, MemStore& store,
                     const std::vector<std::string>& inputs,
                     const std::vector<NamedOutput>& named = {});
  ~SerialOutputRouter();
  SerialOutputRouter(const SerialOutputRouter&) = delete;
  SerialOutputRouter& operator=(const SerialOutputRouter&) = delete;

  FastqWriter& get_fastq_writer(const std::string& path);
  SerialTolpSink& get_tolp_sink(const std::string& path);
  // Writes one processed block, or piece of a block.
  void write_routed(const RoutedBlock& block);
  // Writes reads to one output as part of the current block.
  void write_reads(const std::string& path, const ReadPointers& reads);
  // Ends the current block: compressed FASTQ outputs encode all of its
  // text, cut as if it had come at once.
  void end_block();
  // Encodes what is pending, flushes and closes every output, then gives
  // every file its final name.
  void finish();
  // Removes every output of a failed run: temporary files are closed and
  // deleted, .mem keys go back to what they held before the run. Never
  // throws.
  void cleanup_outputs();

 private:
  void open(const std::string& path);
  void write_block_format(const std::string& path, const ReadPointers& reads);
  void encode_pending(SerialTolpSink& sink);
  void close_all();

  const tolp::TolpRunConfig* config_;
  OutputOpener opener_;
  std::unordered_map<std::string, std::unique_ptr<FastqWriter>> fastq_outputs_;
  std::unordered_map<std::string, std::unique_ptr<SerialTolpSink>> tolp_outputs_;
  bool done_ = false;
};

// Whether a path is written as container blocks rather than FASTQ text.
bool is_block_format_path(const std::string& path);

}  // namespace tolp_internal

#endif
