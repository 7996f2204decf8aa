// The two pipelines of concatenation with more than one thread. Both read
// the inputs one after the other on a serial reader node, keep at most four
// blocks between reader and writer (a limiter of four tokens), and write on
// a serial writer node in reading order.
//
// A serial node's output is not ordered by its edge: oneTBB starts the
// node's next activation before it forwards the current result, so two
// results can reach the successor in either order. The readers therefore
// hand each block on from inside their bodies, and a sequencer keyed on
// block_index stands before each writer.
//
// An interrupt (config.interrupt_check, polled on the thread that calls
// run()) stops the reader: the blocks already read drain through the
// graph, then the output is removed.
//
// Every input is opened before the output is created or truncated, so a
// mistyped input path fails without touching an existing output. Once
// constructed, a graph has created its output: over inputs without reads
// the output is an empty FASTQ file, a header-only .tolp file or a .mem
// key without blocks.
#ifndef TOLP_ENGINE_CONCAT_GRAPHS_H
#define TOLP_ENGINE_CONCAT_GRAPHS_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tbb/flow_graph.h>

#include "container/block_format.h"
#include "container/mem_store.h"
#include "container/tolpf_writer.h"
#include "core/read.h"
#include "io/multi_reader.h"
#include "engine/input_progress.h"
#include "io/multi_writer.h"

namespace tolp_internal {

// One block of reads on its way to the output.
struct ConcatReadsBlock {
  uint64_t block_index = 0;  // position in the output, counting non-empty blocks only
  std::vector<tolp::Read> reads;
  std::string encoded;       // FASTQ output: the block's bytes, once encoded
};

// One encoded block on its way to a block-format output.
struct ConcatCompressedBlock {
  uint64_t block_index = 0;  // that of the ConcatReadsBlock it was made from
  CompressedReadBlock block;
};

// FASTQ output: reader -> encoders -> sequencer -> writer, one input block
// at a time; a block never mixes two inputs.
class FastqConcatGraph {
 public:
  FastqConcatGraph(const std::vector<std::string>& inputs, const tolp::TolpRunConfig& config,
                   MemStore& store, const std::string& output);
  ~FastqConcatGraph();
  FastqConcatGraph(const FastqConcatGraph&) = delete;
  FastqConcatGraph& operator=(const FastqConcatGraph&) = delete;

  // Copies every read, then flushes and closes the output. On a failure
  // the output is removed and the failure rethrown; on an interrupt it is
  // removed and run() returns.
  void run();

 private:
  using Token = tbb::flow::continue_msg;
  using BlockPtr = std::shared_ptr<ConcatReadsBlock>;

  void reader_body();
  BlockPtr encode_body(const BlockPtr& block) const;
  void writer_body(const BlockPtr& block);

  const tolp::TolpRunConfig config_;
  const std::string output_;
  std::vector<MultiReader> readers_;
  ProgressScope progress_;
  MultiWriter writer_;
  tbb::flow::graph graph_;
  tbb::flow::limiter_node<Token> limiter_;
  tbb::flow::function_node<Token, Token> reader_;
  tbb::flow::function_node<BlockPtr, BlockPtr> encode_;
  tbb::flow::sequencer_node<BlockPtr> sequencer_;
  tbb::flow::function_node<BlockPtr, Token> writer_node_;
  size_t current_input_ = 0;
  uint64_t next_index_ = 0;
  bool exhausted_ = false;
  std::atomic<bool> stop_reading_{false};  // set on an interrupt
};

// .tolp or .mem output: reads gathered into blocks of exactly `blocksize`
// reads across input boundaries (the last block shorter), encoded
// concurrently, written in block order.
class TolpConcatGraph {
 public:
  TolpConcatGraph(const std::vector<std::string>& inputs, const tolp::TolpRunConfig& config,
                  MemStore& store, const std::string& output);
  ~TolpConcatGraph();
  TolpConcatGraph(const TolpConcatGraph&) = delete;
  TolpConcatGraph& operator=(const TolpConcatGraph&) = delete;

  // Copies every read, then closes the output. On a failure the output is
  // removed (a .mem key goes back to the blocks it held before) and the
  // failure rethrown; on an interrupt it is removed likewise and run()
  // returns.
  void run();

 private:
  using Token = tbb::flow::continue_msg;
  using BlockPtr = std::shared_ptr<ConcatReadsBlock>;
  using CompressedPtr = std::shared_ptr<ConcatCompressedBlock>;

  void reader_body();
  CompressedPtr compress_body(const BlockPtr& block) const;
  void writer_body(const CompressedPtr& block);

  const tolp::TolpRunConfig config_;
  const std::string output_;
  std::vector<MultiReader> readers_;
  ProgressScope progress_;
  std::shared_ptr<TolpfMultiWriter> writer_;
  tbb::flow::graph graph_;
  tbb::flow::limiter_node<Token> limiter_;
  tbb::flow::function_node<Token, Token> reader_;
  tbb::flow::function_node<BlockPtr, CompressedPtr> compress_;
  tbb::flow::sequencer_node<CompressedPtr> sequencer_;
  tbb::flow::function_node<CompressedPtr, Token> writer_node_;
  std::vector<tolp::Read> scratch_;
  size_t current_input_ = 0;
  uint64_t next_index_ = 0;
  bool exhausted_ = false;
  std::atomic<bool> stop_reading_{false};  // set on an interrupt
};

}  // namespace tolp_internal

#endif
