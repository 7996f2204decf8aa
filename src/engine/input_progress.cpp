#include "engine/input_progress.h"

#include <sys/stat.h>

namespace tolp_internal {

namespace {

thread_local ProgressScope* current_scope = nullptr;

uint64_t regular_file_size(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<uint64_t>(info.st_size);
}

}  // namespace

ProgressScope::ProgressScope(const std::vector<InputReader>& readers,
                             const std::vector<std::string>& inputs)
    : readers_(readers), previous_(current_scope) {
  for (const std::string& path : inputs) total_ += regular_file_size(path);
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
