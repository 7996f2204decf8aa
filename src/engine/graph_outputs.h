// The output stage of the parallel engine: one writer per output path,
// created when the route stage first meets the path, fed in block order by
// that serial stage. Every output works the same way: the route stage
// hands a block of reads to the encoders with the next sequence number of
// its output; any worker encodes it (FASTQ text compressed as BGZF members
// or zstd frames, or a container block) and parks the bytes under that
// number; the output's writer appends parked blocks strictly in sequence.
// So the bytes of every output are those the serial engine writes, however
// many threads encode.
//
// No writer is ever locked. A writer is handed to at most one write task at
// a time through its `scheduled` flag (set by atomic exchange); the order of
// its data comes from the sequence numbers.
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
#include "container/container_writer.h"
#include "core/read.h"
#include "engine/gathered_reads.h"
#include "engine/in_flight.h"
#include "engine/routed_block.h"
#include "engine/output_files.h"
#include "engine/output_opener.h"
#include "engine/output_set.h"
#include "io/fastq_writer.h"

namespace tolp_internal {

class GraphOutput;
class BlockFormatGraphOutput;

// What a job holds until its output is written: its reads, and their
// bases when the run bounds its backlogs by bases too.
struct BacklogShare {
  uint64_t reads = 0;
  uint64_t bases = 0;
  BacklogShare& operator+=(const BacklogShare& other) {
    reads += other.reads;
    bases += other.bases;
    return *this;
  }
};

// Reads of one output block on their way to the encoders: for FASTQ, the
// reads of one routed block, which the job keeps alive; for a container,
// the reads gathered for one container block.
struct EncodeJob {
  ReadPointers reads;
  std::shared_ptr<const RoutedBlock> source;
  std::unique_ptr<GatheredReads> gathered;
  const ReadPointers& pointers() const { return gathered ? gathered->reads() : reads; }
  BacklogShare share;            // set when the job is handed to the encoders
  uint64_t sequence = 0;         // position among the owner's blocks
  GraphOutput* owner = nullptr;  // the output it belongs to
};

// What every output of the graph shares: the sequence numbers
// given out by the route stage, and the hand-off to one write task.
class GraphOutput {
 public:
  GraphOutput() = default;
  virtual ~GraphOutput() = default;
  GraphOutput(const GraphOutput&) = delete;
  GraphOutput& operator=(const GraphOutput&) = delete;


  // Route stage only: the job for the next block of this output.
  std::shared_ptr<EncodeJob> next_job();

  // Any worker: encodes the job's reads and parks the result.
  virtual void encode(EncodeJob& job) = 0;
  // The write task: appends parked blocks while the next one in sequence
  // is there. Returns the number of the block it now waits for, and adds
  // the shares of the blocks it wrote to `written`.
  virtual uint64_t write_parked(BacklogShare& written) = 0;
  virtual bool is_parked(uint64_t sequence) const = 0;
  // Completes the output; a file keeps its temporary name.
  virtual void close() = 0;
  // After every output closed: a file takes its final name.
  virtual void commit() = 0;
  // Closes and removes the output of a failed run; never throws.
  virtual void remove() noexcept = 0;
  // The container output behind this one, if it is one.
  virtual BlockFormatGraphOutput* as_block_format() { return nullptr; }

  std::atomic<bool> scheduled{false};  // queued for, or being served by, a write task

 private:
  uint64_t next_sequence_ = 0;
};

// Encoded blocks by sequence number and the number the writer needs next.
// A written entry stays in the map, emptied, as the map allows no
// concurrent erase.
template <typename Encoded>
class ParkedBlocks {
 public:
  void park(uint64_t sequence, Encoded&& encoded, const BacklogShare& share) {
    parked_.emplace(sequence, Parked{std::move(encoded), share});
  }
  bool contains(uint64_t sequence) const { return parked_.count(sequence) != 0; }
  template <typename Write>
  uint64_t write_in_order(Write&& write, BacklogShare& written) {
    for (auto found = parked_.find(next_); found != parked_.end(); found = parked_.find(next_)) {
      // Moved out first, so that the bytes are freed once written, whatever
      // the writer does with them.
      Encoded encoded = std::move(found->second.encoded);
      write(std::move(encoded));
      written += found->second.share;
      ++next_;
    }
    return next_;
  }

 private:
  struct Parked {
    Encoded encoded;
    BacklogShare share;
  };
  tbb::concurrent_unordered_map<uint64_t, Parked> parked_;
  uint64_t next_ = 0;
};

// One FASTQ output: blocks encoded by encode_fastq_block. Plain text and
// BAM are not encoded ahead: their writer formats the reads as it writes
// them, so a block's text is never held whole (BAM compresses on htslib's
// own threads).
class FastqGraphOutput : public GraphOutput {
 public:
  explicit FastqGraphOutput(FastqWriter writer);
  void encode(EncodeJob& job) override;
  uint64_t write_parked(BacklogShare& written) override;
  bool is_parked(uint64_t sequence) const override { return parked_.contains(sequence); }
  void close() override;
  void commit() override { writer_.commit(); }
  void remove() noexcept override;

 private:
  // Compressed bytes, or for plain text and BAM the reads themselves.
  struct Encoded {
    std::string bytes;
    ReadPointers reads;
    std::shared_ptr<const RoutedBlock> source;
  };
  FastqWriter writer_;
  ParkedBlocks<Encoded> parked_;
};

// One block-format output (.tolp file or .mem key): reads are gathered
// into container blocks of exactly `blocksize` reads (the last fewer)
// across routed blocks.
class BlockFormatGraphOutput : public GraphOutput {
 public:
  BlockFormatGraphOutput(ContainerWriter writer, uint64_t blocksize, int level);
  ~BlockFormatGraphOutput() override;
  void encode(EncodeJob& job) override;
  uint64_t write_parked(BacklogShare& written) override;
  bool is_parked(uint64_t sequence) const override { return parked_.contains(sequence); }
  void close() override;
  void commit() override { writer_->commit(); }
  void remove() noexcept override;
  BlockFormatGraphOutput* as_block_format() override { return this; }

  // Route stage only: the block being gathered, and a new one after the
  // full one went to the encoders.
  GatheredReads& current() { return *current_; }
  std::unique_ptr<GatheredReads> take_current();
  const uint64_t blocksize;

 private:
  std::unique_ptr<GatheredReads> current_;
  // An encoded job's reads, kept for the next block so that a warm output
  // allocates nothing.
  std::atomic<GatheredReads*> spare_{nullptr};
  ContainerWriter writer_;
  int level_;
  ParkedBlocks<CompressedReadBlock> parked_;
};

// Everything downstream of the route stage.
class GraphOutputs {
 public:
  // Checks the `named` outputs against each other and opens them at once,
  // so that each exists after the run even when it gets no read. The
  // backlogs are those of `in_flight`.
  GraphOutputs(tbb::flow::graph& graph, const tolp::TolpRunConfig& config, MemStore& store,
               const std::vector<std::string>& inputs,
               const std::vector<std::string>& without_qualities,
               const std::vector<NamedOutput>& named, const BlocksInFlight& in_flight);
  GraphOutputs(const GraphOutputs&) = delete;
  GraphOutputs& operator=(const GraphOutputs&) = delete;

  // Route stage body (serial): hands the reads of the block to the
  // encoders, one job per FASTQ path and one per full container block,
  // opening writers on first use. When the encoders fall behind it encodes
  // too, and waits when they are all busy, so that memory stays bounded.
  // First rethrows the failure a kernel deferred to the block.
  void route(const std::shared_ptr<const RoutedBlock>& block);

  // Once the graph is idle after the last block: queues every partly
  // filled container block. Wait for the graph again before close().
  void release_partial_blocks();

  // Completes every output, then gives every file its final name.
  void close() { outputs_.finish(); }

  // Closes and removes every output of a failed run; never throws.
  void cleanup() noexcept { outputs_.abandon(); }

 private:
  using Node = tbb::flow::function_node<tbb::flow::continue_msg, tbb::flow::continue_msg>;

  std::unique_ptr<GraphOutput> make_output(OpenedOutput opened) const;
  void submit(GraphOutput& output, std::shared_ptr<EncodeJob> job);
  // Hands the container's buffer, however full, to the encoders.
  void submit_current(BlockFormatGraphOutput& container);
  // Encode body: encodes queued jobs until the queue is empty.
  void encode_queue();
  void encode_one(EncodeJob& job);
  // Write body: serves queued outputs until the queue is empty.
  void write_queue();
  void write_parked(GraphOutput& output);

  const tolp::TolpRunConfig& config_;
  // Reads handed to the encoders and not yet written out, as reads or
  // encoded bytes, for FASTQ and for container outputs; the route stage
  // keeps each below a few blocks' worth.
  // A run whose blocks were cut to a budget of bases bounds them by bases
  // as well (bases_limit 0: no bound): its reads, and the reads a kernel
  // makes of them (merged pairs), may hold that budget in far fewer reads
  // than a block.
  struct Backlog {
    std::atomic<uint64_t> reads{0};
    std::atomic<uint64_t> bases{0};
    uint64_t limit = 0;
    uint64_t bases_limit = 0;
    bool exceeded() const { return reads > limit || (bases_limit != 0 && bases > bases_limit); }
    void add(const BacklogShare& share) {
      reads += share.reads;
      bases += share.bases;
    }
    void remove(const BacklogShare& share) {
      reads -= share.reads;
      bases -= share.bases;
    }
  };
  Backlog& backlog_of(GraphOutput& output);
  tbb::concurrent_queue<std::shared_ptr<EncodeJob>> encode_queue_;
  Backlog fastq_backlog_;
  Backlog container_backlog_;
  tbb::concurrent_queue<GraphOutput*> write_queue_;
  Node encode_node_;
  Node write_node_;
  // Last, so that outputs go before the queues that point at them.
  OutputSet<GraphOutput> outputs_;
};

}  // namespace tolp_internal

#endif
