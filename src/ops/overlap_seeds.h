// Candidate overlap lengths of two long reads from shared k-mers, so that
// the overlap search need not try every length.
//
// An overlap of L bases puts seq2[j, j + k) against seq1[len1 - L + j, ...):
// a k-mer of seq2 at j found in seq1 at i proposes L = len1 - i + j, and an
// overlap holding few mismatches has most of its k-mers intact, so its
// length collects a vote from nearly every seed inside it. Seeds are
// taken from seq2's start, where every overlap lies, densely at first and
// ever sparser (each kOverlapSeedDensity-th of the distance from the
// start), so that any overlap of L bases holds about
// kOverlapSeedDensity * (1 + ln(L / kOverlapSeedDensity)) of them: some
// three hundred at 2,000 bases, under 1,200 for the longest read an int
// can hold. The seeds, their hits and the votes are bounded by those
// counts, not by the reads' length; seq1 is read once.
#ifndef TOLP_OPS_OVERLAP_SEEDS_H
#define TOLP_OPS_OVERLAP_SEEDS_H

#include <vector>

namespace tolp_internal {

// k of the seeds: 12 bases keep chance hits rare (a 12-mer occurs by
// chance once in 16.7 million bases) while an overlap at the search's
// usual limit of one mismatch in ten still leaves a quarter of its seeds
// intact.
constexpr int kOverlapSeedLength = 12;
// Seeds before each base of seq2's start, up to this distance every base;
// beyond, one each distance / kOverlapSeedDensity bases.
constexpr int kOverlapSeedDensity = 64;
// A seed found more often than this in seq1 lies in a repeat and proposes
// nothing: its hits would be many lengths of which at most one is right.
constexpr int kMaxSeedHits = 64;
// Lengths proposed at most, those with the most votes (the longer on a
// tie); each costs one comparison of the mates over that length.
constexpr int kMaxOverlapCandidates = 64;

// Overlap lengths L with `above` < L <= `longest` (at most
// min(len1, len2)) that seeds of seq2 propose against seq1, longest
// first. `longest` itself is not added unless seeds propose it.
std::vector<int> seeded_overlap_lengths(const char* seq1, int len1, const char* seq2,
                                        int above, int longest);

}  // namespace tolp_internal

#endif
