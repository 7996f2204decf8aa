// Routing helpers shared by the operations' block kernels.
#ifndef TOLP_OPS_INPUT_ROUTES_H
#define TOLP_OPS_INPUT_ROUTES_H

#include <cstdint>
#include <string>
#include <vector>

#include "engine/block_kernel.h"

namespace tolp_internal {

// The output number of each path in `paths` within one kernel range: one
// path named twice gets one number, so its reads stay interleaved in
// batch order.
void output_ids(RoutePart& routes, const std::vector<std::string>& paths,
                std::vector<uint32_t>& ids);

// Routes read j of every input to its output, input order within the batch.
inline void route_batch(const KernelRange& range, const std::vector<uint32_t>& ids, size_t j) {
  for (size_t slot = 0; slot < ids.size(); ++slot) range.routes.route(ids[slot], slot, j);
}

}  // namespace tolp_internal

#endif
