#include "engine/graph_outputs.h"

#include <chrono>
#include <thread>

#include <tbb/task_group.h>

#include "core/sequence.h"
#include "engine/failed_outputs.h"
#include "engine/serial_router.h"

namespace tolp_internal {

namespace {

using tbb::flow::continue_msg;

// The two halves of the hand-off through a `scheduled` flag. A producer
// publishes its work, then claims the flag; whoever wins queues the writer.
// A server that runs out of work clears the flag, then looks once more:
// work published while the flag was still set found it taken and was not
// queued, so the server must take it itself. The fences order each side's
// publication against its flag access, so one of the two always sees the
// other.
bool claim(std::atomic<bool>& scheduled) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return !scheduled.exchange(true);
}

template <typename HasWork>
bool keep_serving(std::atomic<bool>& scheduled, HasWork has_work) {
  scheduled.store(false);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return has_work() && !scheduled.exchange(true);
}

std::vector<tolp::Read> reserved(uint64_t blocksize) {
  std::vector<tolp::Read> reads;
  reads.reserve(blocksize);
  return reads;
}

}  // namespace

DemuxWriter::DemuxWriter(const std::string& path, int level) : writer(path, level) {}

void DemuxWriter::push_current_block() {
  if (current.empty()) return;
  ready.push(std::move(current));
  current.clear();
}

TolpfDemuxWriter::TolpfDemuxWriter(TolpfMultiWriter writer_, uint64_t blocksize)
    : current(reserved(blocksize)), writer(std::move(writer_)), blocksize_(blocksize) {}

std::shared_ptr<TolpfOutputBlock> TolpfDemuxWriter::release_current_block() {
  auto block = std::make_shared<TolpfOutputBlock>();
  block->reads = std::move(current);
  block->sequence = next_sequence++;
  block->owner = this;
  current = reserved(blocksize_);
  return block;
}

GraphOutputs::GraphOutputs(tbb::flow::graph& graph, const tolp::TolpRunConfig& config,
                           MemStore& store, const std::vector<std::string>& inputs)
    : config_(config),
      store_(store),
      input_paths_(inputs),
      input_files_(inputs),
      fastq_write_node_(graph, tbb::flow::unlimited,
                        [this](continue_msg) {
                          write_fastq_queue();
                          return continue_msg();
                        }),
      compress_node_(graph, tbb::flow::unlimited,
                     [this](continue_msg) {
                       compress_queue();
                       return continue_msg();
                     }),
      block_write_node_(graph, tbb::flow::unlimited, [this](continue_msg) {
        write_block_queue();
        return continue_msg();
      }) {}

DemuxWriter& GraphOutputs::fastq_writer(const std::string& path) {
  auto found = fastq_writers_.find(path);
  if (found != fastq_writers_.end()) return *found->second;
  input_files_.refuse_as_output(path);
  auto writer =
      std::make_shared<DemuxWriter>(path, fastq_output_level(path, config_));
  DemuxWriter& ref = *writer;
  fastq_writers_.emplace(path, std::move(writer));
  return ref;
}

TolpfDemuxWriter& GraphOutputs::block_writer(const std::string& path) {
  auto found = block_writers_.find(path);
  if (found != block_writers_.end()) return *found->second;
  std::shared_ptr<TolpfDemuxWriter> writer;
  if (tolp::ends_with(path, ".mem")) {
    refuse_mem_input_as_output(input_paths_, path);
    writer = std::make_shared<TolpfDemuxWriter>(TolpfMultiWriter(path, store_), config_.blocksize);
  } else {
    input_files_.refuse_as_output(path);
    writer = std::make_shared<TolpfDemuxWriter>(TolpfMultiWriter(path), config_.blocksize);
  }
  TolpfDemuxWriter& ref = *writer;
  block_writers_.emplace(path, std::move(writer));
  return ref;
}

void GraphOutputs::schedule(DemuxWriter& writer) {
  if (!claim(writer.scheduled)) return;
  fastq_queue_.push(&writer);
  fastq_write_node_.try_put(continue_msg());
}

void GraphOutputs::release(TolpfDemuxWriter& writer) {
  encode_queue_.push(writer.release_current_block());
  ++queued_encodes_;
  compress_node_.try_put(continue_msg());
}

void GraphOutputs::route(ProcessedBlock& block) {
  for (auto& entry : block.outputs) {
    if (entry.second.empty()) continue;
    if (is_block_format_path(entry.first)) {
      TolpfDemuxWriter& writer = block_writer(entry.first);
      for (tolp::Read& read : entry.second) {
        writer.current.push_back(std::move(read));
        if (writer.current.size() >= config_.blocksize) release(writer);
      }
    } else {
      // FASTQ has no block structure: each routed block's reads for a path
      // are queued at once, so a path that gets few reads per block (one of
      // many demultiplexed outputs) does not hold them until it has
      // gathered blocksize reads.
      DemuxWriter& writer = fastq_writer(entry.first);
      writer.current = std::move(entry.second);
      queued_fastq_reads_ += writer.current.size();
      writer.push_current_block();
      schedule(writer);
    }
  }
  if (queued_encodes_ > kRouteDrainThreshold) compress_queue(kRouteDrainThreshold);
  // A FASTQ writer serves one task at a time: when a slow output (one zlib
  // stream, say) falls behind, help it if it is free, else wait for its
  // task. Holding the route stage holds the tokens, so the readers stop
  // and memory stays bounded instead of queueing the whole input.
  const uint64_t max_queued_reads = kRouteDrainThreshold * config_.blocksize;
  while (queued_fastq_reads_ > max_queued_reads && !tbb::is_current_task_group_canceling()) {
    write_fastq_queue();
    if (queued_fastq_reads_ > max_queued_reads)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void GraphOutputs::write_fastq_queue() {
  DemuxWriter* writer = nullptr;
  while (fastq_queue_.try_pop(writer)) write_ready_blocks(*writer);
}

void GraphOutputs::write_ready_blocks(DemuxWriter& writer) {
  do {
    std::vector<tolp::Read> block;
    while (writer.ready.try_pop(block)) {
      writer.writer.write_block(block);
      queued_fastq_reads_ -= block.size();
    }
  } while (keep_serving(writer.scheduled, [&writer] { return !writer.ready.empty(); }));
}

void GraphOutputs::compress_queue(size_t keep) {
  std::shared_ptr<TolpfOutputBlock> block;
  while (queued_encodes_ > keep && encode_queue_.try_pop(block)) {
    --queued_encodes_;
    TolpfDemuxWriter& owner = *block->owner;
    owner.completed.emplace(
        block->sequence,
        compress_reads(block->reads.data(), block->reads.size(), config_.tolp_compress_level));
    block.reset();
    if (claim(owner.scheduled)) {
      block_writer_queue_.push(&owner);
      block_write_node_.try_put(continue_msg());
    }
  }
  write_block_queue();
}

void GraphOutputs::write_block_queue() {
  TolpfDemuxWriter* writer = nullptr;
  while (block_writer_queue_.try_pop(writer)) write_completed_blocks(*writer);
}

void GraphOutputs::write_completed_blocks(TolpfDemuxWriter& writer) {
  uint64_t next = 0;
  do {
    for (auto found = writer.completed.find(writer.next_to_write);
         found != writer.completed.end(); found = writer.completed.find(writer.next_to_write)) {
      writer.writer->write_compressed_block(std::move(found->second));
      ++writer.next_to_write;
    }
    // Once the flag is clear another task may own next_to_write: look
    // with a copy.
    next = writer.next_to_write;
  } while (keep_serving(writer.scheduled,
                        [&writer, next] { return writer.completed.count(next) != 0; }));
}

void GraphOutputs::release_partial_blocks() {
  for (auto& entry : block_writers_)
    if (!entry.second->current.empty()) release(*entry.second);
  compress_queue();
  for (auto& entry : fastq_writers_) {
    queued_fastq_reads_ += entry.second->current.size();
    entry.second->push_current_block();
    schedule(*entry.second);
  }
}

void GraphOutputs::close() {
  for (bool pending = true; pending;) {
    pending = false;
    for (auto& entry : fastq_writers_) {
      IWriter& writer = entry.second->writer.writer();
      if (writer.has_pending()) {
        writer.flush();
        pending = true;
      }
    }
  }
  for (auto& entry : fastq_writers_) entry.second->writer.writer().close();
  for (auto& entry : block_writers_) entry.second->writer->close();
}

void GraphOutputs::cleanup() noexcept {
  if (cleaned_) return;
  cleaned_ = true;
  for (auto& entry : fastq_writers_) remove_fastq_output(entry.second->writer, entry.first);
  for (auto& entry : block_writers_) remove_block_output(entry.second->writer, entry.first);
}

}  // namespace tolp_internal
