// The parallel engine of tolp_run: a oneTBB flow graph that reads every
// input block by block, joins the blocks of one block number, processes
// them, restores block order and routes the reads to output writers that
// encode and write in the background.
//
//   limiter(2) -> leader reader ---------> join -> process stage -> order -> route -> outputs
//                   `-> follower readers --^
//
// At most two blocks per input are between reading and routing: the
// limiter hands out the tokens of blocks_in_flight (engine/in_flight.h),
// each routed block returns its token and puts a new one in. Readers, join and route are serial nodes; block order
// comes from the order node (a sequencer on block_index).
//
// The process stage is the seam between the engines that share this graph:
//  - In-graph: built with a BlockKernel, a function node runs the kernel over
//    each joined block on worker threads (one block at a time when
//    serial_kernel is set); run() drives the graph to its end.
//  - On the calling thread: built without a kernel, joined blocks wait in
//    block order in a second sequencer. run_on_caller() takes each one on
//    the thread that called it, hands it to the given stage and puts the
//    stage's RoutedBlock into the order node. This serves kernels that
//    may only run on one thread (an R function): reading, routing, encoding
//    and writing still run on the workers, as many blocks ahead as the run
//    keeps in flight (engine/in_flight.h).
// Everything else (readers, join, order, route, writers, flush, clean-up,
// interrupts, the excess-read count) is the same code for both.
//
// Interrupts: config.interrupt_check is only ever called on the thread
// that constructed the graph. While run() waits for the graph, that thread
// polls it every few milliseconds; run_on_caller() polls it before every
// block. A true answer stops the readers, the graph runs dry and the
// outputs are removed; the callback's owner records the interrupt.
#ifndef TOLP_ENGINE_RUN_GRAPH_H
#define TOLP_ENGINE_RUN_GRAPH_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <tbb/flow_graph.h>

#include "container/mem_store.h"
#include "core/read.h"
#include "engine/block_kernel.h"
#include "engine/joined_block.h"
#include "engine/graph_outputs.h"
#include "engine/in_flight.h"
#include "engine/input_order.h"
#include "engine/input_progress.h"
#include "engine/read_count_check.h"
#include "engine/run_inputs.h"
#include "io/input_reader.h"

namespace tolp_internal {

class TolpRunGraph {
 public:
  // The on-caller process stage: takes one joined block (all slots filled)
  // and the run index of its first batch, and returns its kernel output,
  // on the calling thread.
  using CallerStage = std::function<std::shared_ptr<RoutedBlock>(const JoinedBlock&, uint64_t)>;

  // In-graph kernel. Opens every input, then the `named` outputs; an open
  // failure throws before anything is written.
  // .mem inputs and outputs live in `store`. Side by side, `check_counts`
  // (when set) sees the records of every input once the graph has run dry
  // and before the outputs are committed.
  TolpRunGraph(const std::vector<std::string>& inputs, BlockKernel kernel,
               tolp::TolpRunConfig config, MemStore& store,
               const std::vector<NamedOutput>& named = {},
               InputOrder order = InputOrder::side_by_side,
               ReadCountCheck check_counts = {});
  // Process stage on the calling thread, for run_on_caller().
  TolpRunGraph(const std::vector<std::string>& inputs, tolp::TolpRunConfig config,
               MemStore& store, const std::vector<NamedOutput>& named = {});
  ~TolpRunGraph();
  TolpRunGraph(const TolpRunGraph&) = delete;
  TolpRunGraph& operator=(const TolpRunGraph&) = delete;

  // Runs the in-graph kernel over all inputs and completes the outputs.
  // Returns the inputs with excess reads. On a failure the outputs are
  // removed and the failure rethrown; on an interrupt they are removed and
  // the run returns normally.
  std::vector<uint64_t> run();

  // Runs `process` on this thread for every joined block, in block order
  // 0, 1, 2, ... with none skipped. `before_block`, when set, runs first
  // on every turn (a host's own interrupt check may throw from it).
  // Results and failures as for run().
  std::vector<uint64_t> run_on_caller(const CallerStage& process,
                                      const std::function<void()>& before_block = {});

  // Waits for the graph, then completes every output, or removes them all
  // once the run has failed.
  void wait_and_flush();
  // Removes every output of a failed run; never throws.
  void cleanup_outputs() noexcept;

 private:
  using Token = tbb::flow::continue_msg;
  using BlockPtr = std::shared_ptr<Block>;
  using ProcessedPtr = std::shared_ptr<RoutedBlock>;
  using ReaderNode = tbb::flow::function_node<Token, BlockPtr>;

  // `opened` comes from open_run_inputs: its configuration, with the
  // block size the run reads in, is the one every stage sees.
  TolpRunGraph(const std::vector<std::string>& inputs, RunInputs opened, MemStore& store,
               BlockKernel* kernel, const std::vector<NamedOutput>& named, InputOrder order);

  BlockPtr leader_body();
  BlockPtr reader_node_body(size_t input);
  // One after another: the next block of the first input not yet at its
  // end; an empty block once every input is.
  BlockPtr chained_reader_body();
  void join_body(const BlockPtr& block);
  ProcessedPtr process_node_body(const JoinedBlock& joined);
  void route_body(const ProcessedPtr& block);

  // Puts the starting tokens in.
  void start();
  // Waits until the graph is idle; rethrows a node's failure. With `poll`,
  // the wait runs on a helper thread while this one polls for interrupts.
  void wait_for_graph(bool poll);
  // Asks the host whether to stop; only on the constructing thread.
  bool interrupt_requested();
  // The failure path shared by run() and run_on_caller().
  [[noreturn]] void fail_and_rethrow(std::exception_ptr error);
  std::vector<uint64_t> excess_readers() const;

  tbb::flow::graph graph_;
  const tolp::TolpRunConfig config_;
  const InputOrder input_order_;
  const std::thread::id caller_;
  std::atomic<bool> failed_{false};
  std::vector<InputReader> readers_;
  size_t slots_;              // blocks joined per block number
  size_t current_input_ = 0;  // one after another: the input being read
  ProgressScope progress_;
  std::vector<uint64_t> next_block_;
  std::vector<uint64_t> reads_read_;
  std::atomic<uint64_t> last_block_;
  BlockKernel kernel_;
  ReadCountCheck check_counts_;
  std::shared_ptr<BlockPool> pool_;
  const BlocksInFlight in_flight_;
  std::unordered_map<uint64_t, JoinedBlock> pending_joins_;
  GraphOutputs outputs_;

  tbb::flow::limiter_node<Token> limiter_;
  ReaderNode leader_;
  std::vector<std::unique_ptr<ReaderNode>> followers_;
  tbb::flow::function_node<BlockPtr, Token> join_;
  // In-graph stage only.
  std::unique_ptr<tbb::flow::function_node<JoinedBlock, ProcessedPtr>> process_;
  // On-caller stage only: joined blocks waiting for the calling thread.
  std::unique_ptr<tbb::flow::sequencer_node<JoinedBlock>> block_order_;
  tbb::flow::sequencer_node<ProcessedPtr> order_;
  tbb::flow::function_node<ProcessedPtr, Token> route_;
};

// tolp_run's engine for threads > 1: caps oneTBB at `threads` threads for
// the run and runs the kernel on the graph.
std::vector<uint64_t> parallel_tolp_run(const std::vector<std::string>& inputs,
                                        BlockKernel kernel,
                                        int threads, const tolp::TolpRunConfig& config,
                                        MemStore& store = mem_store,
                                        const std::vector<NamedOutput>& named = {},
                                        const ReadCountCheck& check_counts = {});
inline std::vector<uint64_t> parallel_tolp_run(const std::vector<std::string>& inputs,
                                               tolp::Kernel kernel, int threads,
                                               const tolp::TolpRunConfig& config,
                                               MemStore& store = mem_store,
                                               const std::vector<NamedOutput>& named = {}) {
  return parallel_tolp_run(inputs, adapt_kernel(std::move(kernel)), threads, config, store, named);
}

}  // namespace tolp_internal

#endif
