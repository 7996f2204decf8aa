/*
 * Maps each input to the slot whose reading supplies its records.
 */
#include "engine/shared_readings.h"

namespace tolp_internal {

std::vector<size_t> first_of_reading(const std::vector<std::string>& inputs, InputOrder order) {
  std::vector<size_t> first(inputs.size());
  for (size_t k = 0; k < inputs.size(); ++k) {
    // Side by side, the paths a, a, a, b, a give 0, 0, 0, 3, 4.
    const bool repeats = order == InputOrder::side_by_side && k > 0 && inputs[k] == inputs[k - 1];
    first[k] = repeats ? first[k - 1] : k;
  }
  return first;
}

}  // namespace tolp_internal
