/*
 * Adds the per-thread maps into one total per label, then copies the totals into rows and sorts
 * them; labels are unique by then, so no two rows tie.
 */
#include "ops/label_counts.h"

#include <algorithm>

namespace tolp_internal {

LabelCounts LabelCounter::combined() const {
  CountMap total;
  maps_.for_each([&total](const CountMap& map) {
    for (const auto& entry : map) total[entry.first] += entry.second;
  });
  LabelCounts rows;
  rows.reserve(total.size());
  for (const auto& entry : total) rows.push_back(LabelCount{entry.first, entry.second});
  std::sort(rows.begin(), rows.end(), [](const LabelCount& a, const LabelCount& b) {
    return a.count != b.count ? a.count > b.count : a.label < b.label;
  });
  return rows;
}

}  // namespace tolp_internal
