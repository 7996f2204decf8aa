/*
 * Turns output paths into route numbers, one per path, which route_batch later indexes by input
 * slot.
 */
#include "ops/input_routes.h"

namespace tolp_internal {

void output_ids(RoutePart& routes, const std::vector<std::string>& paths,
                std::vector<uint32_t>& ids) {
  // Emptied first so that ids[slot] belongs to paths[slot] when the vector is reused.
  ids.clear();
  ids.reserve(paths.size());
  for (const std::string& path : paths) ids.push_back(routes.output_id(path));
}

}  // namespace tolp_internal
