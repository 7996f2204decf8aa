// Where the insert ends in each read of a record, for the adapter step:
// after read-through, poly-G and quality have been planned, each mate's
// adapter is searched in what they left, and for pairs the two mates are
// held against each other, since both read the same insert.
//
// The mates of a fragment of length p both carry adapter from p on, and
// R1's first p bases are the reverse complement of R2's first p bases;
// at p - 1 or p + 1 that agreement breaks. So for pairs:
//  - when read-through has cut the mates, their overlap has fixed the
//    insert's end and no adapter is searched (it would cut into the insert
//    wherever the insert ends in a prefix of the adapter);
//  - otherwise the places the mates' adapters were found (and one base
//    either side, for an indel at the adapter's start) are tried as the
//    insert's length, and the one where the mates agree cuts both;
//  - failing that, each mate keeps a match that stands on its own (the
//    whole adapter, or at least kStandaloneMatch bases of its start), and
//    a mate without one is cut where the other mate's whole adapter
//    starts; a short match at a read's end is dropped, since an insert
//    that long would have shown in the mates' overlap.
// A single read takes its own match, however short.
#ifndef TOLP_OPS_PREPROCESS_INSERT_END_H
#define TOLP_OPS_PREPROCESS_INSERT_END_H

#include <cstddef>
#include <string>

#include "core/read.h"
#include "ops/preprocess_trim.h"

namespace tolp_internal {

// Adapter bases at a read's end that a pair's mate need not confirm.
constexpr size_t kStandaloneMatch = 10;

// Plans the adapter step of the `n` reads of one record (`mates` holds
// their settings) into `plans`, which hold plan_ends' plans of the same
// reads.
void plan_insert_ends(const tolp::Read* const* reads, size_t n, const TrimSettings* mates,
                      TrimPlan* plans);

// One read on its own: plan_ends, then its adapter step (when read-through
// cut the read, the overlap has fixed its end and no adapter is searched).
TrimPlan plan_trim(const tolp::Read& read, const TrimSettings& settings, size_t insert_length);

// Mismatches between R1's first `length` bases and the reverse complement
// of R2's first `length` bases, counting stops past `limit`; N mismatches.
size_t mate_disagreement(const std::string& r1, const std::string& r2, size_t length,
                         size_t limit);

}  // namespace tolp_internal

#endif
