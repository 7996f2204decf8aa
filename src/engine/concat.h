// Concatenation: every read of the first input, then every read of the
// second, and so on, into one output of any format. No lock-step reading:
// with threads the engine's graph reads the inputs one after another as a
// single stream of blocks, and so does the serial engine without them.
// Reads are decoded and written anew, so container outputs get blocks of
// the run's blocksize whatever the inputs held.
//
// Concatenation calls nothing of the host but config.interrupt_check, on
// the calling thread only, so unlike tolp_run its C-callable entry lives
// here. A true answer stops the run: the output is removed (an existing
// file under its name stays as it was) and the call returns normally; the
// check's owner knows it asked to stop.
#ifndef TOLP_ENGINE_CONCAT_H
#define TOLP_ENGINE_CONCAT_H

#include <string>
#include <vector>

#include "container/mem_store.h"
#include "core/read.h"

// Serial for threads < 2; otherwise the engine's graph capped at `threads` threads.
// A failure removes the output and rethrows; an input that cannot be opened
// fails before the output is created or truncated.
void tolp_concat(const std::vector<std::string>& inputs, const std::string& output, int threads,
                 tolp::TolpRunConfig config);

namespace tolp_internal {

// On the calling thread, through the serial engine reading the inputs one
// after another. The output exists afterwards even when no input has a
// read.
void serial_tolp_concat(const std::vector<std::string>& inputs, const std::string& output,
                        const tolp::TolpRunConfig& config, MemStore& store);

}  // namespace tolp_internal

#endif
