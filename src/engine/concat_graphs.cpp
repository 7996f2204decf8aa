/*
 * Runs the two threaded concatenation pipelines as a loop of tokens: run() puts kTokens tokens
 * into the limiter, each lets the reader take one block, and the writer offers a new token once
 * that block is written. The FASTQ graph carries the same ConcatReadsBlock to the end, while the
 * block-format graph turns each into a ConcatCompressedBlock. The reader's position and block
 * count need no lock, as its node is serial; stop_reading_ is atomic because the thread in run()
 * sets it.
 */
#include "engine/concat_graphs.h"

#include "core/path_format.h"
#include "core/sequence.h"
#include "engine/failed_outputs.h"
#include "engine/graph_wait.h"
#include "engine/output_files.h"
#include "engine/serial_engine.h"
#include "engine/serial_router.h"
#include "io/fastq_encoder.h"

namespace tolp_internal {

namespace {

// Serves both as the limiter's threshold and as the number of tokens run() puts in: a limiter
// rejects a put beyond its threshold, and that token would be lost.
constexpr size_t kTokens = 4;

// An output may not overwrite an input file, and a .mem output may not be
// one of the input keys (its reader would meet the appended blocks).
void refuse_output(const std::vector<std::string>& inputs, const std::string& output) {
  if (is_mem_key(output))
    refuse_mem_input_as_output(inputs, output);
  else
    InputFiles(inputs).refuse_as_output(output);
}

MultiWriter open_fastq_output(const std::vector<std::string>& inputs, const std::string& output,
                              const tolp::TolpRunConfig& config) {
  // Must come before the MultiWriter, whose construction already creates or truncates the output.
  refuse_output(inputs, output);
  return MultiWriter(output, fastq_output_level(output, config));
}

std::shared_ptr<TolpfMultiWriter> open_block_output(const std::vector<std::string>& inputs,
                                                    const std::string& output, MemStore& store) {
  refuse_output(inputs, output);
  if (is_mem_key(output)) return std::make_shared<TolpfMultiWriter>(output, store);
  return std::make_shared<TolpfMultiWriter>(output);
}

// Waits out whatever the failure left running, so that nothing writes
// after the output is gone.
void settle(tbb::flow::graph& graph) noexcept {
  // wait_for_all can rethrow a node's exception; it is dropped here because run() rethrows its own
  // and a destructor must not throw.
  try {
    graph.wait_for_all();
  } catch (...) {
  }
}

}  // namespace

FastqConcatGraph::FastqConcatGraph(const std::vector<std::string>& inputs,
                                   const tolp::TolpRunConfig& config, MemStore& store,
                                   const std::string& output)
    : config_(config),
      output_(output),
      readers_(open_readers(inputs, store, true)),
      progress_(readers_, inputs),
      writer_(open_fastq_output(inputs, output, config)),
      limiter_(graph_, kTokens),
      reader_(graph_, 1,
              [this](Token) {
                reader_body();
                return Token();
              }),
      encode_(graph_, tbb::flow::unlimited,
              [this](const BlockPtr& block) { return encode_body(block); }),
      sequencer_(graph_, [](const BlockPtr& block) { return block->block_index; }),
      writer_node_(graph_, 1, [this](const BlockPtr& block) {
        writer_body(block);
        return Token();
      }) {
  tbb::flow::make_edge(limiter_, reader_);
  tbb::flow::make_edge(encode_, sequencer_);
  tbb::flow::make_edge(sequencer_, writer_node_);
}

// The node bodies use this object's members, so the graph has to be idle before the first member
// is destroyed.
FastqConcatGraph::~FastqConcatGraph() { settle(graph_); }

void FastqConcatGraph::reader_body() {
  if (stop_reading_) exhausted_ = true;
  while (!exhausted_ && current_input_ < readers_.size()) {
    auto block = std::make_shared<ConcatReadsBlock>();
    block->block_index = next_index_;
    readers_[current_input_]->read_block(block->reads, config_.blocksize);
    // An empty block uses up no number: the sequencer releases indices without gaps, so a missing
    // one would hold back all later blocks. With blocksize 4, inputs of 3 and 6 reads give blocks
    // of 3, 4 and 2.
    if (!block->reads.empty()) {
      ++next_index_;
      encode_.try_put(block);
      return;
    }
    ++current_input_;
  }
  // Nothing left to read: no block will carry this token to the writer.
  exhausted_ = true;
  // Gives the place back without offering a new token, so the tokens die out, the graph falls idle
  // and the wait in run() ends.
  limiter_.decrementer().try_put(Token());
}

FastqConcatGraph::BlockPtr FastqConcatGraph::encode_body(const BlockPtr& block) const {
  block->encoded = encode_fastq_block(block->reads, writer_.encoding(), true);
  // Swapping with an empty vector frees the reads now; clear() would keep their storage until the
  // block is written.
  std::vector<tolp::Read>().swap(block->reads);
  return block;
}

void FastqConcatGraph::writer_body(const BlockPtr& block) {
  // Frees a place first, or the full limiter would reject the token offered below. That offer
  // follows the write, so a block being written still counts against kTokens.
  limiter_.decrementer().try_put(Token());
  writer_.write_encoded(block->encoded);
  limiter_.try_put(Token());
}

void FastqConcatGraph::run() {
  try {
    for (size_t i = 0; i < kTokens; ++i) limiter_.try_put(Token());
    if (wait_polling_interrupts(graph_, config_, [this] { stop_reading_ = true; })) {
      remove_fastq_output(writer_, output_);
      return;
    }
    IWriter& out = writer_.writer();
    while (out.has_pending()) out.flush();
    out.close();
    // Reached only after close() succeeded; a throw from either still leads to the removal below.
    out.commit();
  } catch (...) {
    settle(graph_);
    remove_fastq_output(writer_, output_);
    throw;
  }
}

TolpConcatGraph::TolpConcatGraph(const std::vector<std::string>& inputs,
                                 const tolp::TolpRunConfig& config, MemStore& store,
                                 const std::string& output)
    : config_(config),
      output_(output),
      readers_(open_readers(inputs, store, true)),
      progress_(readers_, inputs),
      writer_(open_block_output(inputs, output, store)),
      limiter_(graph_, kTokens),
      reader_(graph_, 1,
              [this](Token) {
                reader_body();
                return Token();
              }),
      compress_(graph_, tbb::flow::unlimited,
                [this](const BlockPtr& block) { return compress_body(block); }),
      sequencer_(graph_, [](const CompressedPtr& block) { return block->block_index; }),
      writer_node_(graph_, 1, [this](const CompressedPtr& block) {
        writer_body(block);
        return Token();
      }) {
  scratch_.reserve(config_.blocksize);
  tbb::flow::make_edge(limiter_, reader_);
  tbb::flow::make_edge(compress_, sequencer_);
  tbb::flow::make_edge(sequencer_, writer_node_);
}

TolpConcatGraph::~TolpConcatGraph() { settle(graph_); }

void TolpConcatGraph::reader_body() {
  if (stop_reading_) exhausted_ = true;
  while (!exhausted_ && current_input_ < readers_.size()) {
    auto block = std::make_shared<ConcatReadsBlock>();
    block->block_index = next_index_;
    block->reads.reserve(config_.blocksize);
    // One block may draw on several inputs. With blocksize 4 and inputs of 3 and 6 reads, the
    // first block takes 3 and 1, the next 4, the last 1.
    while (block->reads.size() < config_.blocksize && current_input_ < readers_.size()) {
      const size_t wanted = config_.blocksize - block->reads.size();
      readers_[current_input_]->read_block(scratch_, wanted);
      const size_t got = scratch_.size();
      for (tolp::Read& read : scratch_) block->reads.push_back(std::move(read));
      // A short answer means the input is used up. One that ends exactly on a block boundary is
      // left at the next call, which gets 0 reads.
      if (got < wanted) ++current_input_;
    }
    if (!block->reads.empty()) {
      ++next_index_;
      compress_.try_put(block);
      return;
    }
  }
  // Nothing left to read: no block will carry this token to the writer.
  exhausted_ = true;
  limiter_.decrementer().try_put(Token());
}

TolpConcatGraph::CompressedPtr TolpConcatGraph::compress_body(const BlockPtr& block) const {
  if (!block) return nullptr;
  auto compressed = std::make_shared<ConcatCompressedBlock>();
  compressed->block_index = block->block_index;
  compressed->block =
      compress_reads(block->reads.data(), block->reads.size(), config_.tolp_compress_level);
  return compressed;
}

void TolpConcatGraph::writer_body(const CompressedPtr& block) {
  limiter_.decrementer().try_put(Token());
  if (!block) return;
  writer_->writer().write_compressed_block(std::move(block->block));
  limiter_.try_put(Token());
}

void TolpConcatGraph::run() {
  try {
    for (size_t i = 0; i < kTokens; ++i) limiter_.try_put(Token());
    if (wait_polling_interrupts(graph_, config_, [this] { stop_reading_ = true; })) {
      remove_block_output(*writer_, output_);
      return;
    }
    writer_->writer().close();
    writer_->writer().commit();
  } catch (...) {
    settle(graph_);
    remove_block_output(*writer_, output_);
    throw;
  }
}

}  // namespace tolp_internal
