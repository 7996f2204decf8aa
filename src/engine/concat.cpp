#include "engine/concat.h"

#include <memory>
#include <stdexcept>

#include <tbb/global_control.h>

#include "core/sequence.h"
#include "engine/serial_router.h"
#include "engine/concat_graphs.h"
#include "engine/run.h"
#include "engine/serial_engine.h"
#include "engine/input_progress.h"
#include "engine/serial_router.h"

namespace {

void check_concat_arguments(const std::vector<std::string>& inputs, const std::string& output) {
  if (inputs.empty()) throw std::runtime_error("tolp_concat requires at least one input file");
  if (output.empty()) throw std::runtime_error("tolp_concat output path must be non-empty");
}

}  // namespace

void tolp_concat(const std::vector<std::string>& inputs, const std::string& output, int threads,
                 tolp::TolpRunConfig config) {
  using namespace tolp_internal;
  check_concat_arguments(inputs, output);
  threads = capped_thread_count(threads);
  if (threads < 2) {
    serial_tolp_concat(inputs, output, config, mem_store);
    return;
  }
  tbb::global_control cap(tbb::global_control::max_allowed_parallelism,
                          static_cast<size_t>(threads));
  if (is_block_format_path(output)) {
    TolpConcatGraph graph(inputs, config, mem_store, output);
    graph.run();
  } else {
    FastqConcatGraph graph(inputs, config, mem_store, output);
    graph.run();
  }
}

namespace tolp_internal {

void serial_tolp_concat(const std::vector<std::string>& inputs, const std::string& output,
                        const tolp::TolpRunConfig& config, MemStore& store) {
  check_concat_arguments(inputs, output);
  std::vector<MultiReader> readers = open_readers(inputs, store);
  const ProgressScope progress(readers, inputs);
  SerialOutputRouter router(&config, store, inputs, {NamedOutput{output, "output", 0}});
  try {
    std::vector<tolp::Read> reads;
    ReadPointers pointers;
    for (MultiReader& reader : readers) {
      for (;;) {
        if (config.interrupt_check && config.interrupt_check(config.interrupt_data)) {
          router.cleanup_outputs();
          return;
        }
        reader->read_block(reads, config.blocksize);
        if (reads.empty()) break;
        pointers.clear();
        for (const tolp::Read& read : reads) pointers.push_back(&read);
        router.write_reads(output, pointers);
        router.end_block();
      }
    }
    router.finish();
  } catch (...) {
    router.cleanup_outputs();
    throw;
  }
}

}  // namespace tolp_internal
