// End-to-start overlap search between two reads of one fragment: the last
// L bytes of seq1 against the first L bytes of seq2. Merging uses it to
// join mates, the summary to estimate insert sizes.
#ifndef TOLP_OPS_OVERLAP_H
#define TOLP_OPS_OVERLAP_H

namespace tolp_internal {

// Lengths up to this are all tried, longest first: every pair of reads
// whose shorter mate is no longer (reads of every short-read instrument,
// with room to spare) gets exactly the longest acceptable overlap, and
// even on sequences that let every comparison run its whole length this
// costs well under a millisecond a pair. Trying every length of two long
// mates would cost their length squared: seconds for mates of a megabase,
// hours at ten.
constexpr int kExhaustiveOverlap = 2048;

// Returns the longest L >= min_overlap whose mismatch count is at most
// ceil(L * max_mismatch_rate), or 0 when there is none. `mismatches`
// receives that L's count (0 when no length was long enough to try, -1
// when every length failed). With n_is_mismatch, a position where either
// byte is N or n mismatches even against another N.
//
// When both reads are longer than kExhaustiveOverlap, lengths above it are
// tried only where shared 12-mers propose them (ops/overlap_seeds.h), and
// min(len1, len2) itself (mates that cover each other whole, runs of one
// base whose seeds propose every length); lengths up to it are all tried
// as before. Chosen over a bounded window of lengths, which would miss
// every overlap of long mates outside it, while an overlap of a few
// mismatches in a thousand holds hundreds of intact seeds. The length
// found is never longer than the exhaustive search's, and the same
// whenever that search's overlap is among the lengths the seeds support
// best: it can be shorter only for an overlap whose mismatches leave
// hardly any 12 bases in a row intact at the seeds, or one inside repeats,
// whose seeds propose too many lengths to count.
int find_overlap(const char* seq1, int len1, const char* seq2, int len2, int min_overlap,
                 double max_mismatch_rate, int& mismatches, bool n_is_mismatch);

}  // namespace tolp_internal

#endif
