// Waiting for a flow graph while the calling thread keeps asking the host
// whether the user wants to stop. The host's interrupt check may only run
// on the thread that started the run, and wait_for_all has no timeout, so
// another thread waits (and runs graph tasks) while this one polls.
#ifndef TOLP_ENGINE_GRAPH_WAIT_H
#define TOLP_ENGINE_GRAPH_WAIT_H

#include <functional>

#include <tbb/flow_graph.h>

#include "core/read.h"

namespace tolp_internal {

// Waits until `graph` has run dry. Without an interrupt check in `config`
// that is a plain wait_for_all. With one, the check is polled every few
// milliseconds on this thread; on its first true answer `stop` is called
// (once), which must make the graph's sources stop feeding it, and the
// wait goes on until the graph is idle. Returns whether it was interrupted.
// A failure of the graph, or one thrown by the check (after `stop` and the
// wait), is rethrown here.
bool wait_polling_interrupts(tbb::flow::graph& graph, const tolp::TolpRunConfig& config,
                             const std::function<void()>& stop);

}  // namespace tolp_internal

#endif
