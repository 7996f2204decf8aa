/*
 * Adds up the sizes of a run's input files once, when a scope opens, and sums the readers'
 * counters afresh on each progress request. Scopes on one thread form a stack linked through
 * previous_, so they must end in reverse order, on the thread that opened them.
 */
#include "engine/input_progress.h"

#include <sys/stat.h>

#include "engine/shared_readings.h"

namespace tolp_internal {

namespace {

thread_local ProgressScope* current_scope = nullptr;

uint64_t regular_file_size(const std::string& path) {
  struct stat info;
  // A pipe, a device or a path that stat cannot read adds 0 instead of failing the run.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<uint64_t>(info.st_size);
}

}  // namespace

ProgressScope::ProgressScope(const std::vector<InputReader>& readers,
                             const std::vector<std::string>& inputs, InputOrder order)
    : readers_(readers), previous_(current_scope) {
  const std::vector<size_t> first = first_of_reading(inputs, order);
  // With first = {0, 0, 2}, only the sizes of inputs 0 and 2 are added.
  for (size_t k = 0; k < inputs.size(); ++k)
    if (first[k] == k) total_ += regular_file_size(inputs[k]);
  current_scope = this;
}

ProgressScope::~ProgressScope() { current_scope = previous_; }

InputProgress current_input_progress() {
  InputProgress progress;
  if (current_scope == nullptr) return progress;
  progress.total = current_scope->total_;
  for (const InputReader& reader : current_scope->readers_) {
    progress.consumed += reader.reader().bytes_consumed();
    progress.records += reader.reader().records_delivered();
  }
  return progress;
}

}  // namespace tolp_internal
