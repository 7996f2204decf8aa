/*
 * Builds the flow graph and drives it to its end. A token let through the limiter makes the leader
 * start one block from every joined input; join_body gathers these by block number, the kernel
 * runs in a node or on the calling thread, and route_body puts a token in again once the block is
 * routed. Empty blocks are dropped at the join with their tokens, which is how the graph runs dry.
 * After a failure or an interrupt failed_ stops reading and routing, and wait_and_flush removes
 * the outputs instead of completing them.
 */
#include "engine/run_graph.h"

#include <stdexcept>

#include <tbb/global_control.h>

#include "core/errors.h"
#include "core/run_threads.h"
#include "engine/graph_wait.h"
#include "engine/serial_engine.h"

namespace tolp_internal {

namespace {

// The number of the last block worth reading. With max_reads 10 and blocksize 4 it is (10 - 1) / 4
// = 2, so blocks 0 to 2 cover the ten reads; max_reads 0 sets no limit.
uint64_t initial_last_block(const tolp::TolpRunConfig& config) {
  if (config.max_reads == 0) return UINT64_MAX;
  return (config.max_reads - 1) / config.blocksize;
}

}  // namespace

TolpRunGraph::TolpRunGraph(const std::vector<std::string>& inputs, BlockKernel kernel,
                           tolp::TolpRunConfig config, MemStore& store,
                           const std::vector<NamedOutput>& named, InputOrder order,
                           ReadCountCheck check_counts)
    : TolpRunGraph(inputs, open_run_inputs(inputs, config, store, true, order), store, &kernel,
                   named, order) {
  if (input_order_ == InputOrder::side_by_side) check_counts_ = std::move(check_counts);
}

TolpRunGraph::TolpRunGraph(const std::vector<std::string>& inputs, tolp::TolpRunConfig config,
                           MemStore& store, const std::vector<NamedOutput>& named)
    : TolpRunGraph(inputs,
                   open_run_inputs(inputs, config, store, true, InputOrder::side_by_side), store,
                   nullptr, named, InputOrder::side_by_side) {}

TolpRunGraph::TolpRunGraph(const std::vector<std::string>& inputs, RunInputs opened,
                           MemStore& store, BlockKernel* kernel,
                           const std::vector<NamedOutput>& named, InputOrder order)
    : config_(opened.config),
      input_order_(order),
      caller_(std::this_thread::get_id()),
      readers_(std::move(opened.readers)),
      slots_(order == InputOrder::side_by_side ? readers_.size() : 1),
      progress_(readers_, inputs, order),
      next_block_(inputs.size(), 0),
      reads_read_(inputs.size(), 0),
      last_block_(initial_last_block(config_)),
      kernel_(kernel ? std::move(*kernel) : BlockKernel()),
      pool_(BlockPool::create()),
      in_flight_(blocks_in_flight(run_thread_count(), opened.block_bases)),
      outputs_(graph_, config_, store, inputs, opened.without_qualities, named, in_flight_),
      limiter_(graph_, in_flight_.tokens),
      leader_(graph_, 1, [this](Token) { return leader_body(); }),
      join_(graph_, 1,
            [this](const BlockPtr& block) {
              join_body(block);
              return Token();
            }),
      order_(graph_, [](const ProcessedPtr& block) { return block->block_index; }),
      route_(graph_, 1, [this](const ProcessedPtr& block) {
        route_body(block);
        return Token();
      }) {
  if (inputs.empty()) throw ArgumentError("tolp_run requires at least one input file");
  // Slot 0 belongs to the leader. Followers get no edge from the limiter: leader_body puts their
  // tokens in, so one token covers a block from every joined input.
  for (size_t k = 1; k < slots_; ++k) {
    followers_.push_back(
        std::make_unique<ReaderNode>(graph_, 1, [this, k](Token) { return reader_node_body(k); }));
    tbb::flow::make_edge(*followers_.back(), join_);
  }
  tbb::flow::make_edge(limiter_, leader_);
  tbb::flow::make_edge(leader_, join_);
  if (kernel) {
    const size_t concurrency = config_.serial_kernel ? 1 : tbb::flow::unlimited;
    process_ = std::make_unique<tbb::flow::function_node<JoinedBlock, ProcessedPtr>>(
        graph_, concurrency, [this](const JoinedBlock& joined) { return process_node_body(joined); });
    tbb::flow::make_edge(*process_, order_);
  } else {
    // No edge leaves this node: run_on_caller takes the blocks out and puts its results into
    // order_.
    block_order_ = std::make_unique<tbb::flow::sequencer_node<JoinedBlock>>(
        graph_, [](const JoinedBlock& joined) { return joined.blocks[0]->block_index; });
  }
  tbb::flow::make_edge(order_, route_);
}

TolpRunGraph::~TolpRunGraph() {
  // No task may outlive the members it touches.
  try {
    graph_.wait_for_all();
  } catch (...) {
  }
}

// The leader may run on a worker thread, where the answer is no and the callback stays untouched.
bool TolpRunGraph::interrupt_requested() {
  return config_.interrupt_check && std::this_thread::get_id() == caller_ &&
         config_.interrupt_check(config_.interrupt_data);
}

TolpRunGraph::BlockPtr TolpRunGraph::leader_body() {
  if (failed_ || interrupt_requested()) {
    // This token is not passed on: once all are gone the graph runs dry.
    failed_ = true;
    return std::make_shared<Block>();
  }
  if (input_order_ == InputOrder::one_after_another) return chained_reader_body();
  for (auto& follower : followers_) follower->try_put(Token());
  return reader_node_body(0);
}

TolpRunGraph::BlockPtr TolpRunGraph::chained_reader_body() {
  std::shared_ptr<Block> block = pool_->acquire();
  block->reader_index = 0;
  for (; current_input_ < readers_.size(); ++current_input_) {
    readers_[current_input_]->read_block(block->reads, config_.blocksize);
    reads_read_[current_input_] += block->reads.size();
    // An input that filled its last block exactly shows its end only by this empty one, so the
    // next input is tried.
    if (block->reads.empty()) continue;
    // One numbering runs through all inputs, so order_ sees no gap between them.
    block->block_index = next_block_[0]++;
    // A short block ends its input.
    if (block->reads.size() < config_.blocksize) ++current_input_;
    return block;
  }
  block->reads.clear();
  return block;
}

TolpRunGraph::BlockPtr TolpRunGraph::reader_node_body(size_t input) {
  const uint64_t last = last_block_.load();
  std::shared_ptr<Block> block = pool_->acquire();
  block->block_index = next_block_[input];
  block->reader_index = input;
  // Tokens can still arrive after the last useful block; an empty block uses them up without
  // touching the input.
  if (block->block_index > last) {
    block->reads.clear();
    return block;
  }
  readers_[input]->read_block(block->reads, config_.blocksize);
  reads_read_[input] += block->reads.size();
  if (block->reads.size() < config_.blocksize) {
    // This input has ended: no block after this one can be joined.
    uint64_t current = last_block_.load();
    // Lowers last_block_ to this number unless another input has already set it as low. A failed
    // exchange reloads `current`, so the test is made again on the newest value.
    while (block->block_index < current &&
           !last_block_.compare_exchange_weak(current, block->block_index)) {
    }
  }
  ++next_block_[input];
  return block;
}

// join_ is a serial node, so pending_joins_ needs no lock. When one input ends at block 3, a block
// 4 already read from another stays pending and its token never returns.
void TolpRunGraph::join_body(const BlockPtr& block) {
  if (!block || block->reads.empty()) return;
  const uint64_t number = block->block_index;
  JoinedBlock& entry = pending_joins_[number];
  if (entry.blocks.empty()) entry.reset(slots_);
  entry.insert(block, block->reader_index);
  if (!entry.complete()) return;
  JoinedBlock joined = std::move(entry);
  pending_joins_.erase(number);
  if (process_) {
    process_->try_put(joined);
    return;
  }
  if (joined.blocks.empty() || !joined.blocks[0])
    throw std::runtime_error("Internal error: invalid R kernel block sequence");
  if (!block_order_->try_put(joined))
    throw std::runtime_error("Internal error: failed to enqueue R kernel block");
}

TolpRunGraph::ProcessedPtr TolpRunGraph::process_node_body(const JoinedBlock& joined) {
  const uint64_t number = joined.blocks[0]->block_index;
  if (failed_) {
    // The outputs are about to be removed: let the token through quickly.
    auto skipped = std::make_shared<RoutedBlock>();
    // The number is still needed: order_ would wait for it and hold back the later blocks with
    // their tokens.
    skipped->block_index = number;
    return skipped;
  }
  if (config_.serial_kernel) return process_joined_block(joined, number, config_, kernel_);
  return process_joined_block_in_parallel(joined, number, config_, kernel_);
}

void TolpRunGraph::route_body(const ProcessedPtr& block) {
  if (!failed_) {
    // Has to come before route, after which the outputs may keep the block alive until its reads
    // are written.
    block->release_unrouted_inputs();
    outputs_.route(block);
  }
  // limiter_node keeps no queue and refuses a put at its threshold, so the place is freed before
  // the new token goes in.
  limiter_.decrementer().try_put(Token());
  limiter_.try_put(Token());
}

void TolpRunGraph::start() {
  for (size_t i = 0; i < in_flight_.tokens; ++i) limiter_.try_put(Token());
}

void TolpRunGraph::wait_for_graph(bool poll) {
  if (!poll || !config_.interrupt_check || std::this_thread::get_id() != caller_) {
    graph_.wait_for_all();
    return;
  }
  if (wait_polling_interrupts(graph_, config_, [this] { failed_ = true; })) failed_ = true;
}

void TolpRunGraph::wait_and_flush() {
  wait_for_graph(!failed_);
  if (failed_) {
    cleanup_outputs();
    return;
  }
  // Every block was routed, so every reader has stopped: the counts are
  // final.
  if (check_counts_) check_counts_(counts_within_max_reads(reads_read_, config_.max_reads));
  // Partly filled blocks are released once no more reads can come, and the graph must be idle
  // again before the outputs are closed. Interrupts are no longer polled for in this second wait.
  outputs_.release_partial_blocks();
  wait_for_graph(false);
  outputs_.close();
}

void TolpRunGraph::cleanup_outputs() noexcept { outputs_.cleanup(); }

// Setting failed_ first makes wait_and_flush take its clean-up branch. If the wait throws a
// further failure, the outputs are removed here and the caller still gets `error`, the first one.
void TolpRunGraph::fail_and_rethrow(std::exception_ptr error) {
  failed_ = true;
  try {
    wait_and_flush();
  } catch (...) {
    cleanup_outputs();
  }
  std::rethrow_exception(error);
}

std::vector<uint64_t> TolpRunGraph::excess_readers() const {
  // Inputs read one after another are never joined, so none has reads to
  // spare.
  if (input_order_ == InputOrder::one_after_another) return {};
  return serial_excess_readers(reads_read_);
}

std::vector<uint64_t> TolpRunGraph::run() {
  start();
  try {
    wait_and_flush();
  } catch (...) {
    fail_and_rethrow(std::current_exception());
  }
  return excess_readers();
}

std::vector<uint64_t> TolpRunGraph::run_on_caller(const CallerStage& process,
                                                  const std::function<void()>& before_block) {
  start();
  try {
    for (;;) {
      if (before_block) before_block();
      if (!failed_ && interrupt_requested()) failed_ = true;
      if (failed_) break;
      JoinedBlock joined;
      if (!block_order_->try_get(joined)) {
        // An empty sequencer may only mean that the next block is still being read. Once the graph
        // is idle no more can arrive, so a second miss is the end.
        graph_.wait_for_all();
        if (!block_order_->try_get(joined)) break;
      }
      // Every joined block before the last is full, so block 3 at blocksize 1000 starts at run
      // index 3000.
      ProcessedPtr processed = process(joined, joined.block_index() * config_.blocksize);
      if (!processed) throw std::runtime_error("Internal error: null processed block");
      if (!order_.try_put(processed))
        throw std::runtime_error("Internal error: failed to enqueue processed block");
    }
    wait_and_flush();
  } catch (...) {
    fail_and_rethrow(std::current_exception());
  }
  return excess_readers();
}

std::vector<uint64_t> parallel_tolp_run(const std::vector<std::string>& inputs,
                                        BlockKernel kernel,
                                        int threads, const tolp::TolpRunConfig& config,
                                        MemStore& store, const std::vector<NamedOutput>& named,
                                        const ReadCountCheck& check_counts) {
  // Declared before the graph, so the cap holds from its construction until its destructor has
  // waited for the last task.
  tbb::global_control cap(tbb::global_control::max_allowed_parallelism,
                          static_cast<size_t>(threads));
  TolpRunGraph graph(inputs, std::move(kernel), config, store, named, InputOrder::side_by_side,
                     check_counts);
  return graph.run();
}

}  // namespace tolp_internal
