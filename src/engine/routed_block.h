// What a kernel made of one joined block: which reads go to which output,
// in write order. Routes point at reads, which stay where they are: in the
// input blocks (edited in place or not) or, for reads a kernel made, in
// the part's own list. So routing a read costs no copy and no allocation.
#ifndef TOLP_ENGINE_ROUTED_BLOCK_H
#define TOLP_ENGINE_ROUTED_BLOCK_H

#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/read.h"
#include "core/read_pointers.h"
#include "engine/joined_block.h"

namespace tolp_internal {

// A read of a joined block (`slot`, `index`), or read `index` of the
// part's own reads when `slot` is kMadeSlot.
struct ReadRef {
  static constexpr uint32_t kMadeSlot = UINT32_MAX;
  uint32_t slot;
  uint32_t index;
};

// The routes of one range of a block, filled by one kernel call. Outputs
// are numbered within the part; a kernel with fixed outputs declares them
// once (use_outputs) and routes by number, others look paths up.
class RoutePart {
 public:
  // Numbers `paths` 0, 1, ... in order; call before any route.
  void use_outputs(const std::vector<std::string>& paths);
  // The number of `path`, added if new. Consecutive calls with one path
  // are answered without a lookup.
  uint32_t output_id(const std::string& path);

  void route(uint32_t output, size_t slot, size_t index) {
    routes_[output].push_back(ReadRef{static_cast<uint32_t>(slot), static_cast<uint32_t>(index)});
  }
  // Keeps a read the kernel made and routes it.
  void route_made(uint32_t output, tolp::Read&& read);

  size_t outputs() const { return paths_.size(); }
  const std::string& path(uint32_t output) const { return paths_[output]; }
  const std::vector<ReadRef>& routes(uint32_t output) const { return routes_[output]; }
  const tolp::Read& made(uint32_t index) const { return made_[index]; }

  // A failure the kernel found in this part, raised only when the route
  // stage reaches the part. That stage sees parts in input order, so a
  // run fails at the earliest failing read whatever order its blocks were
  // processed in.
  void defer_failure(std::exception_ptr failure) { deferred_failure_ = std::move(failure); }
  const std::exception_ptr& deferred_failure() const { return deferred_failure_; }

 private:
  // The number of `path`, or UINT32_MAX when it has none yet.
  uint32_t find(const std::string& path);

  std::vector<std::string> paths_;
  std::vector<std::vector<ReadRef>> routes_;
  std::vector<tolp::Read> made_;
  std::unordered_map<std::string, uint32_t> ids_;  // filled only when paths are looked up
  uint32_t last_id_ = UINT32_MAX;
  std::exception_ptr deferred_failure_;
};

// A processed block: the input blocks it points into, its parts in read
// order, and its number.
struct RoutedBlock {
  uint64_t block_index = 0;
  JoinedBlock joined;
  std::vector<RoutePart> parts;

  // Rethrows the deferred failure of the first part that has one; the
  // route stages of both engines call it before they write the block.
  void rethrow_deferred_failure() const;

  // Lets go of the input blocks no route points into, once the kernel is
  // done: the outputs keep a routed block alive until its reads are
  // written, and a kernel that routes only reads it made (merged pairs)
  // would otherwise keep its whole input with them.
  void release_unrouted_inputs();

  const tolp::Read& read(const RoutePart& part, ReadRef ref) const {
    return ref.slot == ReadRef::kMadeSlot ? part.made(ref.index)
                                          : joined.blocks[ref.slot]->reads[ref.index];
  }

  // Calls visit(path, reads) once for each output that got reads, with all
  // of them in write order (the parts' routes one after the other). The
  // list is reused between calls: take it (std::move) or copy what you
  // keep.
  template <typename Visit>
  void for_each_output(Visit&& visit) const;
};

namespace routed_detail {
void gather_parts(const RoutedBlock& block,
                  std::vector<std::pair<std::string, ReadPointers>>& outputs);
}

template <typename Visit>
void RoutedBlock::for_each_output(Visit&& visit) const {
  if (parts.size() == 1) {
    const RoutePart& part = parts[0];
    ReadPointers reads;
    for (uint32_t id = 0; id < part.outputs(); ++id) {
      const std::vector<ReadRef>& refs = part.routes(id);
      if (refs.empty()) continue;
      reads.clear();
      reads.reserve(refs.size());
      for (const ReadRef ref : refs) reads.push_back(&read(part, ref));
      visit(part.path(id), reads);
    }
    return;
  }
  std::vector<std::pair<std::string, ReadPointers>> outputs;
  routed_detail::gather_parts(*this, outputs);
  for (auto& output : outputs) visit(output.first, output.second);
}

}  // namespace tolp_internal

#endif
