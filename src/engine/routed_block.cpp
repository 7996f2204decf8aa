/*
 * Numbers the output paths of each part and records which reads go to them, then merges the parts
 * of a block by path for writing. Numbers hold only within their part, so the merge has to go by
 * path. Routes are slot and index pairs, which stay right while the list of made reads grows;
 * pointers are taken only when the finished block is gathered.
 */
#include "engine/routed_block.h"

namespace tolp_internal {

namespace {

// Paths looked up one by one are kept in a hash map once there are more
// than this; a short list is searched faster than hashed.
constexpr size_t kLinearPaths = 8;

}  // namespace

void RoutePart::use_outputs(const std::vector<std::string>& paths) {
  paths_ = paths;
  routes_.resize(paths_.size());
  ids_.clear();
  last_id_ = UINT32_MAX;
}

uint32_t RoutePart::find(const std::string& path) {
  if (paths_.size() <= kLinearPaths) {
    for (uint32_t k = 0; k < paths_.size(); ++k)
      if (paths_[k] == path) return k;
    return UINT32_MAX;
  }
  // Built on the first search of a list longer than kLinearPaths. emplace keeps the first of two
  // equal paths, which is the number the linear search gives too.
  if (ids_.empty())
    for (uint32_t k = 0; k < paths_.size(); ++k) ids_.emplace(paths_[k], k);
  const auto found = ids_.find(path);
  return found == ids_.end() ? UINT32_MAX : found->second;
}

uint32_t RoutePart::output_id(const std::string& path) {
  if (last_id_ != UINT32_MAX && paths_[last_id_] == path) return last_id_;
  uint32_t id = find(path);
  if (id == UINT32_MAX) {
    id = static_cast<uint32_t>(paths_.size());
    paths_.push_back(path);
    routes_.emplace_back();
    // Once built, the map follows every new path; until then find()
    // builds it when the list grows long.
    if (!ids_.empty()) ids_.emplace(path, id);
  }
  last_id_ = id;
  return id;
}

void RoutePart::route_made(uint32_t output, tolp::Read&& read) {
  made_.push_back(std::move(read));
  routes_[output].push_back(ReadRef{ReadRef::kMadeSlot, static_cast<uint32_t>(made_.size() - 1)});
}

void RoutedBlock::rethrow_deferred_failure() const {
  for (const RoutePart& part : parts)
    if (part.deferred_failure()) std::rethrow_exception(part.deferred_failure());
}

void RoutedBlock::release_unrouted_inputs() {
  std::vector<bool> routed(joined.blocks.size(), false);
  for (const RoutePart& part : parts)
    for (uint32_t id = 0; id < part.outputs(); ++id)
      for (const ReadRef ref : part.routes(id))
        if (ref.slot != ReadRef::kMadeSlot) routed[ref.slot] = true;
  for (size_t slot = 0; slot < routed.size(); ++slot)
    if (!routed[slot]) joined.blocks[slot].reset();
}

namespace routed_detail {

void gather_parts(const RoutedBlock& block,
                  std::vector<std::pair<std::string, ReadPointers>>& outputs) {
  std::unordered_map<std::string, size_t> position;
  for (const RoutePart& part : block.parts)
    for (uint32_t id = 0; id < part.outputs(); ++id) {
      const std::vector<ReadRef>& refs = part.routes(id);
      if (refs.empty()) continue;
      // The offered position counts only when the path is new. If part 0 fills a and part 1 fills
      // b and a, then a is output 0, b is output 1, and a gets part 1's reads after part 0's.
      auto entry = position.try_emplace(part.path(id), outputs.size());
      if (entry.second) outputs.emplace_back(part.path(id), ReadPointers());
      ReadPointers& reads = outputs[entry.first->second].second;
      for (const ReadRef ref : refs) reads.push_back(&block.read(part, ref));
    }
}

}  // namespace routed_detail

}  // namespace tolp_internal
