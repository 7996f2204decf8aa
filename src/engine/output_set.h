// Every output of one run, by path, for either engine: opened on the first
// reads routed to it (the outputs a call names at once, so that each exists
// afterwards even when it gets no read), completed together, and removed
// together when the run fails.
//
// `Output` is the engine's own writer of one path, made by `make` from the
// opened writer. It has close() (completes it under its temporary name),
// commit() (gives it its final name) and remove() (closes it and deletes
// what the run made, or gives a .mem key back what it held; never throws).
#ifndef TOLP_ENGINE_OUTPUT_SET_H
#define TOLP_ENGINE_OUTPUT_SET_H

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "container/mem_store.h"
#include "core/read.h"
#include "engine/output_files.h"
#include "engine/output_opener.h"

namespace tolp_internal {

template <typename Output>
class OutputSet {
 public:
  using Make = std::function<std::unique_ptr<Output>(OpenedOutput opened)>;

  // `inputs` are the run's input paths: no output may overwrite one of them,
  // and no .mem output may be one of the input keys. The `named` outputs are
  // checked against each other before any is opened. `without_qualities`
  // as for OutputOpener.
  OutputSet(const tolp::TolpRunConfig& config, MemStore& store,
            const std::vector<std::string>& inputs,
            const std::vector<std::string>& without_qualities,
            const std::vector<NamedOutput>& named, Make make)
      : opener_(config, store, inputs, without_qualities), make_(std::move(make)) {
    opener_.claim(named);
    try {
      for (const NamedOutput& output : named) get(output.path);
    } catch (...) {
      abandon();
      throw;
    }
  }
  // A set that was neither finished nor abandoned belongs to a run that
  // failed on the way.
  ~OutputSet() { abandon(); }
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // The output of `path`, opened now if it is new.
  Output& get(const std::string& path) {
    auto found = outputs_.find(path);
    if (found != outputs_.end()) return *found->second;
    std::unique_ptr<Output> output = make_(opener_.open(path));
    Output& ref = *output;
    outputs_.emplace(path, std::move(output));
    return ref;
  }

  template <typename Visit>
  void for_each(Visit&& visit) {
    for (auto& entry : outputs_) visit(*entry.second);
  }

  // Completes every output, then gives every file its final name, so that
  // a failure while completing one leaves no other under its final name.
  void finish() {
    if (done_) return;
    for (auto& entry : outputs_) entry.second->close();
    for (auto& entry : outputs_) entry.second->commit();
    done_ = true;
  }

  // Removes every output of a failed run; once only, never after finish().
  void abandon() noexcept {
    if (done_) return;
    done_ = true;
    for (auto& entry : outputs_) entry.second->remove();
  }

 private:
  OutputOpener opener_;
  Make make_;
  std::unordered_map<std::string, std::unique_ptr<Output>> outputs_;
  bool done_ = false;
};

}  // namespace tolp_internal

#endif
