// run_r: a user's R function as the kernel. Every R call happens on the
// calling thread; with threads > 1 the flow graph reads, routes, encodes
// and writes on workers while this thread runs the function block by block.
#include <Rcpp.h>

#include <tbb/global_control.h>

#include "core/errors.h"
#include "core/options.h"
#include "engine/run.h"
#include "engine/run_graph.h"
#include "engine/serial_engine.h"
#include "r/r_kernel.h"
#include "r/routines.h"
#include "r/guard.h"
#include "r/run_host.h"

namespace tolp_internal {

// The single-threaded path. The returned vector is what finish_run later turns into the
// excess-read notice, just as with the graph's result.
std::vector<uint64_t> serial_tolp_run_r(const std::vector<std::string>& inputs,
                                        Rcpp::Function& kernel, const tolp::TolpRunConfig& config,
                                        MemStore& store) {
  // Repeats the caller's check, because this function has external linkage and can be called
  // without going through rcpp_tolp_run_r.
  if (inputs.empty()) throw ArgumentError("tolp_run_r requires at least one input file");
  return serial_run_blocks(
      inputs, config, store,
      [&](const JoinedBlock& joined, uint64_t first_index) {
        return r_kernel_call(joined, kernel, first_index, config.max_reads);
      },
      config.blocksize, [] { Rcpp::checkUserInterrupt(); });
}

}  // namespace tolp_internal

void rcpp_tolp_run_r(std::vector<std::string> input, Rcpp::Function kernel,
                     unsigned long long max_reads, int threads) {
  using namespace tolp_internal;
  if (input.empty()) throw ArgumentError("input must be a character vector of length > 0");
  // Declared before the config and the graph because the config keeps a raw pointer to it; the
  // state must outlive everything that may poll through that pointer.
  InterruptState state;
  tolp::TolpRunConfig config = config_from_options(true, max_reads);
  install_interrupt_check(config, state);
  std::vector<uint64_t> excess;
  // The cap comes before the branch: a request for 8 threads that is capped to 1 takes the serial
  // path and builds no graph.
  threads = capped_thread_count(threads);
  if (threads < 2) {
    excess = serial_tolp_run_r(input, kernel, config, mem_store);
  } else {
    // The limit holds only while this object lives. The graph is declared after it and so is
    // destroyed first, which keeps the limit in force for the graph's whole life.
    tbb::global_control cap(tbb::global_control::max_allowed_parallelism,
                            static_cast<size_t>(threads));
    TolpRunGraph graph(input, config, mem_store);
    excess = graph.run_on_caller(
        [&](const JoinedBlock& joined, uint64_t first_index) {
          return r_kernel_call(joined, kernel, first_index, config.max_reads);
        },
        [] { Rcpp::checkUserInterrupt(); });
  }
  // Runs after the graph and the thread limit are gone, so a warning or interrupt that leaves as
  // an exception finds no graph still alive. A stored interrupt is rethrown here; an empty
  // `excess` returns silently.
  finish_run(state, "tolp_run_r", input, excess);
}

extern "C" SEXP _tolp_rcpp_tolp_run_r(SEXP inputSEXP, SEXP kernelSEXP, SEXP max_readsSEXP,
                                      SEXP threadsSEXP) {
  using Rcpp::traits::input_parameter;
  return tolp_internal::call_guarded([&]() -> SEXP {
    input_parameter<std::vector<std::string>>::type input(inputSEXP);
    // A value that is not a function throws when it is converted for the call below. The
    // Rcpp::Function made from it keeps the R object protected from garbage collection during the
    // run.
    input_parameter<Rcpp::Function>::type kernel(kernelSEXP);
    input_parameter<unsigned long long>::type max_reads(max_readsSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    rcpp_tolp_run_r(input, kernel, max_reads, threads);
    return R_NilValue;
  });
}
