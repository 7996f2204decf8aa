// The output stage of the parallel engine: one writer per output path,
// created when the route stage first meets the path, fed in block order by
// that serial stage, and served in the background by unlimited write nodes.
//
// No writer is ever locked. A writer is handed to at most one write task at
// a time through its `scheduled` flag (set by atomic exchange); the order of
// its data comes from its own queue (FASTQ) or from sequence numbers
// (encoded blocks).
#ifndef TOLP_ENGINE_GRAPH_OUTPUTS_H
#define TOLP_ENGINE_GRAPH_OUTPUTS_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <tbb/concurrent_queue.h>
#include <tbb/concurrent_unordered_map.h>
#include <tbb/flow_graph.h>

#include "container/block_format.h"
#include "container/mem_store.h"
#include "container/tolpf_writer.h"
#include "core/read.h"
#include "engine/blocks.h"
#include "engine/output_files.h"
#include "io/multi_writer.h"

namespace tolp_internal {

// One FASTQ output of the graph.
class DemuxWriter {
 public:
  DemuxWriter(const std::string& path, int level);
  DemuxWriter(const DemuxWriter&) = delete;
  DemuxWriter& operator=(const DemuxWriter&) = delete;

  // Moves a non-empty `current` to the back of `ready`.
  void push_current_block();

  std::vector<tolp::Read> current;                     // reads being handed over by the route stage
  tbb::concurrent_queue<std::vector<tolp::Read>> ready;  // routed blocks, in write order
  std::atomic<bool> scheduled{false};                  // queued for, or being served by, a write task
  MultiWriter writer;
};

class TolpfDemuxWriter;

// Reads of one container block on their way to the encoder.
struct TolpfOutputBlock {
  std::vector<tolp::Read> reads;
  uint64_t sequence = 0;              // position among the owner's blocks
  TolpfDemuxWriter* owner = nullptr;  // the output it belongs to
};

// One block-format output (.tolp file or .mem key) of the graph. Blocks are
// encoded in any order and written strictly by sequence number.
class TolpfDemuxWriter {
 public:
  // `writer` is already open; blocks hold `blocksize` reads, the last fewer.
  TolpfDemuxWriter(TolpfMultiWriter writer, uint64_t blocksize);
  TolpfDemuxWriter(const TolpfDemuxWriter&) = delete;
  TolpfDemuxWriter& operator=(const TolpfDemuxWriter&) = delete;

  // Hands `current` over as the next block in sequence.
  std::shared_ptr<TolpfOutputBlock> release_current_block();

  std::vector<tolp::Read> current;  // block being filled by the route stage
  uint64_t next_sequence = 0;       // number of the next released block
  // Encoded blocks by sequence number; a written entry stays, emptied, as
  // the map allows no concurrent erase.
  tbb::concurrent_unordered_map<uint64_t, CompressedReadBlock> completed;
  std::atomic<bool> scheduled{false};  // queued for, or being served by, a write task
  uint64_t next_to_write = 0;          // sequence number the file needs next
  TolpfMultiWriter writer;

 private:
  uint64_t blocksize_;
};

// Everything downstream of the route stage.
class GraphOutputs {
 public:
  GraphOutputs(tbb::flow::graph& graph, const tolp::TolpRunConfig& config, MemStore& store,
               const std::vector<std::string>& inputs);
  GraphOutputs(const GraphOutputs&) = delete;
  GraphOutputs& operator=(const GraphOutputs&) = delete;

  // Route stage body (serial): hands every read of the block to its
  // path's writer, opening the writer on first use, then drains the write
  // queues on this thread so output flows even when every worker is busy.
  void route(ProcessedBlock& block);

  // Once the graph is idle after the last block: queues every partly
  // filled block. Wait for the graph again before close().
  void release_partial_blocks();

  // Flushes and closes every output; the files stay.
  void close();

  // Closes and removes every output of a failed run; never throws.
  void cleanup() noexcept;

 private:
  using Node = tbb::flow::function_node<tbb::flow::continue_msg, tbb::flow::continue_msg>;

  DemuxWriter& fastq_writer(const std::string& path);
  TolpfDemuxWriter& block_writer(const std::string& path);
  void schedule(DemuxWriter& writer);
  void release(TolpfDemuxWriter& writer);
  // FASTQ write body: serves queued FASTQ writers until the queue is empty.
  void write_fastq_queue();
  // The route stage helps the write and compress nodes only once this many
  // blocks (of blocksize reads) wait for them: below that the workers keep up, and encoding on
  // the route stage would hold its token and stall the readers; above it
  // no worker is free, and draining bounds the memory held in the queues.
  static constexpr size_t kRouteDrainThreshold = 4;
  void write_ready_blocks(DemuxWriter& writer);
  // Compress body: encodes queued blocks until no more than `keep` wait,
  // then runs the block write body.
  void compress_queue(size_t keep = 0);
  // Block write body: serves queued block writers until the queue is empty.
  void write_block_queue();
  void write_completed_blocks(TolpfDemuxWriter& writer);

  const tolp::TolpRunConfig& config_;
  MemStore& store_;
  const std::vector<std::string> input_paths_;
  const InputFiles input_files_;
  bool cleaned_ = false;
  std::unordered_map<std::string, std::shared_ptr<DemuxWriter>> fastq_writers_;
  std::unordered_map<std::string, std::shared_ptr<TolpfDemuxWriter>> block_writers_;
  tbb::concurrent_queue<DemuxWriter*> fastq_queue_;
  tbb::concurrent_queue<std::shared_ptr<TolpfOutputBlock>> encode_queue_;
  std::atomic<size_t> queued_encodes_{0};       // blocks in encode_queue_
  std::atomic<uint64_t> queued_fastq_reads_{0};  // reads in the writers' ready queues
  tbb::concurrent_queue<TolpfDemuxWriter*> block_writer_queue_;
  Node fastq_write_node_;
  Node compress_node_;
  Node block_write_node_;
};

}  // namespace tolp_internal

#endif
