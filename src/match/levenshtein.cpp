/*
 * Finds a pattern in a text by edit distance, leaving the alignment to routines that the host
 * supplies through one shared pointer. The three global matchers differ only in the edlib mode
 * they pass; each fetches the installed aligner and runs levenshtein_match. That turns the
 * wildcard into equality pairs, aligns, copies out the result, frees it, and only then returns a
 * match, returns no match or throws. An aligner has to be installed before the first matcher call.
 */
#include "match/levenshtein.h"

#include <atomic>

#include <array>
#include <stdexcept>

#include "match/matchers.h"

namespace tolp_internal {

namespace {

// What a match needs from the aligner's result, copied out so that the
// result can be released before anything is decided or thrown.
struct AlignOutcome {
  int status;
  int distance;
  bool located;
  int start;
  int end;
};

AlignOutcome read_outcome(const EdlibAlignResult& result) {
  AlignOutcome out{result.status, result.editDistance, false, 0, 0};
  if (result.numLocations > 0 && result.endLocations != nullptr) {
    out.end = result.endLocations[0];
    // An end of -1 must not count as a location: cast to uint64_t for the MatchResult, it would
    // become a huge position.
    out.located = out.end != -1;
    // An empty query aligned globally gets an end but no start location;
    // such an alignment covers the target from its first byte.
    if (result.startLocations != nullptr) out.start = result.startLocations[0];
  }
  return out;
}

}  // namespace

std::vector<EdlibEqualityPair> build_equality_pairs(std::string_view pattern,
                                                    std::string_view text, char wildcard) {
  if (wildcard == 0) return {};
  std::array<bool, 256> present{};
  for (std::string_view s : {pattern, text})
    for (char c : s) present[static_cast<unsigned char>(c)] = true;
  // Cleared after both strings are marked, so the wildcard is never paired with itself: pattern
  // ANA and text ACG with wildcard N leave A, C and G, hence three pairs.
  present[static_cast<unsigned char>(wildcard)] = false;
  size_t count = 0;
  for (bool p : present) count += p;
  std::vector<EdlibEqualityPair> pairs(count);
  size_t next = 0;
  for (int c = 0; c < 256; ++c)
    if (present[c]) pairs[next++] = EdlibEqualityPair{wildcard, static_cast<char>(c)};
  return pairs;
}

MatchResult levenshtein_match(const Aligner& aligner, EdlibAlignMode mode,
                              std::string_view pattern, std::string_view text, int max_distance,
                              char wildcard) {
  // The aligner reads a negative k as "no limit"; here it means no match.
  if (max_distance < 0) return kNoMatch;
  // Has to stay alive until align returns, because the config holds only a pointer into it.
  const std::vector<EdlibEqualityPair> pairs = build_equality_pairs(pattern, text, wildcard);
  const int k = max_distance == tolp::kNoMatchDistance ? -1 : max_distance;
  const EdlibAlignConfig config =
      aligner.new_align_config(k, mode, EDLIB_TASK_LOC, pairs.empty() ? nullptr : pairs.data(),
                               static_cast<int>(pairs.size()));
  const EdlibAlignResult result =
      aligner.align(pattern.data(), static_cast<int>(pattern.size()), text.data(),
                    static_cast<int>(text.size()), config);
  const AlignOutcome outcome = read_outcome(result);
  aligner.free_align_result(result);
  if (outcome.status != EDLIB_STATUS_OK) throw std::runtime_error("edlib_align returned an error");
  // edlib reports distance -1 when the best alignment needs more than k edits.
  if (outcome.distance == -1 || !outcome.located) return kNoMatch;
  return MatchResult{static_cast<uint64_t>(outcome.start), static_cast<uint64_t>(outcome.end),
                     outcome.distance};
}

namespace {

std::atomic<const Aligner*> installed_aligner{nullptr};

}  // namespace

// Keeps only the address, so the installed object must outlive every later match.
void install_levenshtein_aligner(const Aligner& aligner) { installed_aligner = &aligner; }

const Aligner& levenshtein_aligner() {
  const Aligner* aligner = installed_aligner.load();
  if (aligner == nullptr)
    throw std::runtime_error("no aligner installed for the Levenshtein matchers");
  return *aligner;
}

}  // namespace tolp_internal

namespace {

MatchResult lv_with_host(EdlibAlignMode mode, std::string_view pattern, std::string_view text,
                         int max_distance, char wildcard) {
  return tolp_internal::levenshtein_match(tolp_internal::levenshtein_aligner(), mode, pattern,
                                          text, max_distance, wildcard);
}

}  // namespace

MatchResult tolp_lv_starts(std::string_view pattern, std::string_view text, int max_distance,
                           char wildcard) {
  // Text after the pattern's end is free: ACG against ACGTT has distance 0 here but 2 in the
  // global mode.
  return lv_with_host(EDLIB_MODE_SHW, pattern, text, max_distance, wildcard);
}

MatchResult tolp_lv_contains(std::string_view pattern, std::string_view text, int max_distance,
                             char wildcard) {
  // Text on both sides is free: ACG in TTACGTT has distance 0, start 2 and end 4, the last matched
  // byte.
  return lv_with_host(EDLIB_MODE_HW, pattern, text, max_distance, wildcard);
}

MatchResult tolp_lv_global(std::string_view pattern, std::string_view text, int max_distance,
                           char wildcard) {
  return lv_with_host(EDLIB_MODE_NW, pattern, text, max_distance, wildcard);
}
