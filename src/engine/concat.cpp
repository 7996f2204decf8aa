/*
 * Joins inputs into one output by running a copying kernel over them with
 * InputOrder::one_after_another. tolp_concat checks its arguments, settles the thread count and
 * then picks the serial engine or a TolpRunGraph; both run the kernel from copy_all_to and name
 * the same single output.
 */
#include "engine/concat.h"

#include <memory>
#include <stdexcept>

#include <tbb/global_control.h>

#include "core/errors.h"
#include "core/sequence.h"
#include "engine/run_graph.h"
#include "engine/run.h"
#include "engine/serial_engine.h"

namespace {

void check_concat_arguments(const std::vector<std::string>& inputs, const std::string& output) {
  if (inputs.empty()) throw tolp_internal::ArgumentError("tolp_concat requires at least one input file");
  if (output.empty()) throw tolp_internal::ArgumentError("tolp_concat output path must be non-empty");
}

// Every read of the one stream of blocks goes to the output.
tolp_internal::BlockKernel copy_all_to(const std::string& output) {
  // The path is captured by value, so the kernel does not depend on the caller's string staying
  // alive.
  return [output](const tolp_internal::KernelRange& range) {
    // Looked up once per range, not per read; the reads below come from slot 0, as the inputs form
    // a single stream.
    const uint32_t id = range.routes.output_id(output);
    for (size_t j = range.from; j < range.to; ++j) range.routes.route(id, 0, j);
  };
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
  // Limits oneTBB only while it is alive, so it must outlast graph.run().
  tbb::global_control cap(tbb::global_control::max_allowed_parallelism,
                          static_cast<size_t>(threads));
  TolpRunGraph graph(inputs, copy_all_to(output), config, mem_store,
                     {NamedOutput{output, "output", 0}}, InputOrder::one_after_another);
  graph.run();
}

namespace tolp_internal {

void serial_tolp_concat(const std::vector<std::string>& inputs, const std::string& output,
                        const tolp::TolpRunConfig& config, MemStore& store) {
  // Checked here too, since this function can be called without going through tolp_concat.
  check_concat_arguments(inputs, output);
  serial_tolp_run(inputs, copy_all_to(output), config, store, {NamedOutput{output, "output", 0}},
                  InputOrder::one_after_another);
}

}  // namespace tolp_internal
