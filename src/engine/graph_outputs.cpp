#include "engine/graph_outputs.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <tbb/task_group.h>

#include "core/path_format.h"
#include "core/run_threads.h"
#include "core/sequence.h"
#include "engine/heap_policy.h"
#include "engine/serial_router.h"
#include "io/fastq_encoder.h"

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

}  // namespace

std::shared_ptr<EncodeJob> GraphOutput::next_job() {
  auto job = std::make_shared<EncodeJob>();
  job->sequence = next_sequence_++;
  job->owner = this;
  return job;
}

FastqGraphOutput::FastqGraphOutput(FastqWriter writer) : writer_(std::move(writer)) {
  // A writer that compresses by itself gets as many threads as the run.
  writer_.compress_on(static_cast<int>(run_thread_count()));
}

void FastqGraphOutput::encode(EncodeJob& job) {
  Encoded encoded;
  if (writer_.formats_as_written()) {
    encoded.reads = std::move(job.reads);
    encoded.source = std::move(job.source);
  } else {
    encoded.bytes = encode_fastq_block(job.reads, writer_.encoding(), true);
    ReadPointers().swap(job.reads);
    job.source.reset();
  }
  parked_.park(job.sequence, std::move(encoded), job.share);
}

uint64_t FastqGraphOutput::write_parked(BacklogShare& written) {
  return parked_.write_in_order(
      [this](Encoded&& encoded) {
        if (encoded.source)
          writer_.write_block(encoded.reads);
        else
          writer_.write_encoded(encoded.bytes);
      },
      written);
}

void FastqGraphOutput::close() { writer_.close(); }

void FastqGraphOutput::remove() noexcept { writer_.discard(); }

BlockFormatGraphOutput::BlockFormatGraphOutput(ContainerWriter writer, uint64_t blocksize_,
                                               int level)
    : blocksize(blocksize_),
      current_(std::make_unique<GatheredReads>(blocksize_)),
      writer_(std::move(writer)),
      level_(level) {}

BlockFormatGraphOutput::~BlockFormatGraphOutput() { delete spare_.exchange(nullptr); }

std::unique_ptr<GatheredReads> BlockFormatGraphOutput::take_current() {
  std::unique_ptr<GatheredReads> full = std::move(current_);
  current_.reset(spare_.exchange(nullptr));
  if (!current_) current_ = std::make_unique<GatheredReads>(blocksize);
  return full;
}

void BlockFormatGraphOutput::encode(EncodeJob& job) {
  const ReadPointers& gathered = job.gathered->reads();
  CompressedReadBlock block = compress_reads(gathered.data(), gathered.size(), level_, true);
  job.gathered->clear();
  delete spare_.exchange(job.gathered.release());
  parked_.park(job.sequence, std::move(block), job.share);
}

uint64_t BlockFormatGraphOutput::write_parked(BacklogShare& written) {
  return parked_.write_in_order(
      [this](CompressedReadBlock&& block) { writer_->write_compressed_block(std::move(block)); },
      written);
}

void BlockFormatGraphOutput::close() { writer_->close(); }

void BlockFormatGraphOutput::remove() noexcept { writer_.discard(); }

GraphOutputs::GraphOutputs(tbb::flow::graph& graph, const tolp::TolpRunConfig& config,
                           MemStore& store, const std::vector<std::string>& inputs,
                           const std::vector<std::string>& without_qualities,
                           const std::vector<NamedOutput>& named,
                           const BlocksInFlight& in_flight)
    : config_(config),
      encode_node_(graph, tbb::flow::unlimited,
                   [this](continue_msg) {
                     encode_queue();
                     return continue_msg();
                   }),
      write_node_(graph, tbb::flow::unlimited,
                  [this](continue_msg) {
                    write_queue();
                    return continue_msg();
                  }),
      outputs_(config, store, inputs, without_qualities, named,
               [this](OpenedOutput opened) { return make_output(std::move(opened)); }) {
  keep_large_allocations_mapped();
  // The route stage lets this many reads wait for the encoders and the
  // writers; more would only hold memory.
  fastq_backlog_.limit = in_flight.fastq_backlog * config.blocksize;
  container_backlog_.limit = in_flight.container_backlog * config.blocksize;
  fastq_backlog_.bases_limit = in_flight.fastq_backlog * in_flight.block_bases;
  container_backlog_.bases_limit = in_flight.container_backlog * in_flight.block_bases;
}

GraphOutputs::Backlog& GraphOutputs::backlog_of(GraphOutput& output) {
  return output.as_block_format() ? container_backlog_ : fastq_backlog_;
}

std::unique_ptr<GraphOutput> GraphOutputs::make_output(OpenedOutput opened) const {
  if (opened.fastq) return std::make_unique<FastqGraphOutput>(std::move(*opened.fastq));
  return std::make_unique<BlockFormatGraphOutput>(std::move(*opened.container), config_.blocksize,
                                                  config_.tolp_compress_level);
}

void GraphOutputs::submit(GraphOutput& output, std::shared_ptr<EncodeJob> job) {
  Backlog& backlog = backlog_of(output);
  const ReadPointers& reads = job->pointers();
  job->share.reads = reads.size();
  if (backlog.bases_limit != 0)
    for (const tolp::Read* read : reads) job->share.bases += read->sequence.size();
  backlog.add(job->share);
  encode_queue_.push(std::move(job));
  encode_node_.try_put(continue_msg());
}

void GraphOutputs::submit_current(BlockFormatGraphOutput& container) {
  std::shared_ptr<EncodeJob> job = container.next_job();
  job->gathered = container.take_current();
  submit(container, std::move(job));
}

void GraphOutputs::route(const std::shared_ptr<const RoutedBlock>& block) {
  block->rethrow_deferred_failure();
  return_freed_memory();
  block->for_each_output([&](const std::string& path, ReadPointers& reads) {
    GraphOutput& output = outputs_.get(path);
    if (BlockFormatGraphOutput* container = output.as_block_format()) {
      for (size_t done = 0; done < reads.size();) {
        done += container->current().add(block, reads, done);
        if (container->current().full()) submit_current(*container);
      }
    } else {
      // FASTQ has no block structure of its own: each routed block's reads
      // for a path are one encoded piece, so a path that gets few reads per
      // block (one of many demultiplexed outputs) holds nothing back.
      std::shared_ptr<EncodeJob> job = output.next_job();
      job->reads = std::move(reads);
      job->source = block;
      submit(output, std::move(job));
    }
  });
  // When encoding or writing falls behind, help with it, and once every
  // piece of work is taken wait for one to finish. Holding the route stage
  // holds the tokens, so the readers stop and memory stays bounded.
  while ((fastq_backlog_.exceeded() || container_backlog_.exceeded()) &&
         !tbb::is_current_task_group_canceling()) {
    std::shared_ptr<EncodeJob> job;
    GraphOutput* output = nullptr;
    if (encode_queue_.try_pop(job))
      encode_one(*job);
    else if (write_queue_.try_pop(output))
      write_parked(*output);
    else
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void GraphOutputs::encode_one(EncodeJob& job) {
  job.owner->encode(job);
  if (claim(job.owner->scheduled)) {
    write_queue_.push(job.owner);
    write_node_.try_put(continue_msg());
  }
}

void GraphOutputs::encode_queue() {
  std::shared_ptr<EncodeJob> job;
  while (encode_queue_.try_pop(job)) {
    encode_one(*job);
    job.reset();
  }
}

void GraphOutputs::write_queue() {
  GraphOutput* output = nullptr;
  while (write_queue_.try_pop(output)) write_parked(*output);
}

void GraphOutputs::write_parked(GraphOutput& output) {
  uint64_t next = 0;
  do {
    BacklogShare written;
    // Once the flag is clear another task may be writing: look with a copy.
    next = output.write_parked(written);
    backlog_of(output).remove(written);
  } while (keep_serving(output.scheduled, [&output, next] { return output.is_parked(next); }));
}

void GraphOutputs::release_partial_blocks() {
  outputs_.for_each([this](GraphOutput& output) {
    BlockFormatGraphOutput* container = output.as_block_format();
    if (container && !container->current().empty()) submit_current(*container);
  });
}

}  // namespace tolp_internal
