/*
 * Settles where the adapter cut falls in the reads of one record. plan_ends has to run first, as
 * plan_trim does for a single read; plan_insert_ends then searches what each plan kept, tests the
 * places found against the other mate, and falls back on the separate matches when no length fits.
 * Plans are changed through cut_adapter, which leaves a place fixed earlier alone.
 */
#include "ops/preprocess_insert_end.h"

#include <algorithm>
#include <cmath>

#include "core/sequence.h"

namespace tolp_internal {

namespace {

// Mates agree over `length` bases with at most this many mismatches, as
// read-through's overlap does.
size_t agreement_limit(size_t length) {
  // The small addend keeps a product that rounds to just under a whole number from losing one
  // mismatch. At a rate of 0.1, 25 bases allow 2 and 9 allow none.
  return static_cast<size_t>(std::floor(kReadThroughMismatchRate * static_cast<double>(length) +
                                        1e-9));
}

bool stands_alone(const AdapterMatch& match) {
  return match.found() && (!match.partial || match.adapter_bases >= kStandaloneMatch);
}

// The insert length at which the mates agree, tried at the places their
// own matches give and one base either side; the fewest mismatches wins,
// the earlier candidate on a tie. TrimPlan::kNone when none agrees.
size_t agreed_insert(const tolp::Read& r1, const tolp::Read& r2, const AdapterMatch* own,
                     const size_t* at) {
  const size_t longest = std::min(r1.sequence.size(), r2.sequence.size());
  size_t candidates[6];
  size_t count = 0;
  for (size_t m = 0; m < 2; ++m)
    if (own[m].found()) candidates[count++] = at[m];
  // Neighbours come after both exact places, so an exact place wins a tie. Two matches give at
  // most 2 + 4 candidates, which fills the array.
  for (size_t m = 0; m < 2; ++m)
    if (own[m].found()) {
      candidates[count++] = at[m] + 1;
      if (at[m] > 0) candidates[count++] = at[m] - 1;
    }
  size_t best = TrimPlan::kNone;
  size_t fewest = 0;
  for (size_t c = 0; c < count; ++c) {
    const size_t length = candidates[c];
    // A longer candidate would make mate_disagreement index past the shorter read.
    if (length > longest) continue;
    const size_t limit = agreement_limit(length);
    const size_t mismatches = mate_disagreement(r1.sequence, r2.sequence, length, limit);
    if (mismatches > limit) continue;
    if (best == TrimPlan::kNone || mismatches < fewest) {
      best = length;
      fewest = mismatches;
    }
  }
  return best;
}

}  // namespace

size_t mate_disagreement(const std::string& r1, const std::string& r2, size_t length,
                         size_t limit) {
  size_t mismatches = 0;
  // Base i of R1 faces base length - 1 - i of R2: AACG agrees with a mate starting CGTT. The mask
  // folds lower case to upper.
  for (size_t i = 0; i < length; ++i) {
    const char a = static_cast<char>(r1[i] & 0xDF);
    if (a == 'N' || a != (tolp::complement(r2[length - 1 - i]) & 0xDF)) {
      if (++mismatches > limit) break;
    }
  }
  return mismatches;
}

void plan_insert_ends(const tolp::Read* const* reads, size_t n, const TrimSettings* mates,
                      TrimPlan* plans) {
  AdapterMatch own[2];
  size_t at[2] = {0, 0};
  bool searched = false;
  for (size_t m = 0; m < n; ++m) {
    // Read-through has fixed this read's end already.
    if (!mates[m].adapter || plans[m].adapter_cut != kAdapterCutCount) continue;
    own[m] = mates[m].adapter->find(reads[m]->sequence.data() + plans[m].start,
                                    plans[m].length());
    // The match counts from the kept range, the plan from the untrimmed read: start 5 and a match
    // at 40 give 45.
    at[m] = plans[m].start + own[m].start;
    searched = searched || own[m].found();
  }
  if (!searched) return;
  if (n == 1) {
    cut_adapter(plans[0], at[0], own_cut(own[0]), own[0].indel);
    return;
  }
  const size_t insert = agreed_insert(*reads[0], *reads[1], own, at);
  if (insert != TrimPlan::kNone) {
    // The indel is credited only to a mate whose own match lies exactly at the agreed place.
    for (size_t m = 0; m < 2; ++m)
      cut_adapter(plans[m], insert, kCutMates, own[m].found() && at[m] == insert && own[m].indel);
    return;
  }
  for (size_t m = 0; m < 2; ++m)
    if (stands_alone(own[m])) cut_adapter(plans[m], at[m], own_cut(own[m]), own[m].indel);
  for (size_t m = 0; m < 2; ++m) {
    const size_t other = 1 - m;
    if (!stands_alone(own[m]) && own[other].found() && !own[other].partial)
      cut_adapter(plans[m], at[other], kCutMates, false);
  }
}

TrimPlan plan_trim(const tolp::Read& read, const TrimSettings& settings, size_t insert_length) {
  TrimPlan plan = plan_ends(read, settings, insert_length);
  const tolp::Read* reads[] = {&read};
  plan_insert_ends(reads, 1, &settings, &plan);
  return plan;
}

}  // namespace tolp_internal
