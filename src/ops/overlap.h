// End-to-start overlap search between two reads of one fragment: the last
// L bytes of seq1 against the first L bytes of seq2. Merging uses it to
// join mates, the summary to estimate insert sizes.
#ifndef TOLP_OPS_OVERLAP_H
#define TOLP_OPS_OVERLAP_H

namespace tolp_internal {

// Returns the longest L >= min_overlap whose mismatch count is at most
// ceil(L * max_mismatch_rate), or 0 when there is none. `mismatches`
// receives that L's count (0 when no length was long enough to try, -1
// when every length failed). With n_is_mismatch, a position where either
// byte is N or n mismatches even against another N.
int find_overlap(const char* seq1, int len1, const char* seq2, int len2, int min_overlap,
                 double max_mismatch_rate, int& mismatches, bool n_is_mismatch);

}  // namespace tolp_internal

#endif
