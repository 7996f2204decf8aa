// .Call glue of quality filtering, pair merging and the quality-control
// summary: the native results of src/ops become R lists and data frames
// here, with undefined values as NA.
#include <Rcpp.h>

#include <climits>
#include <optional>

#include "ops/merge_pairs.h"
#include "ops/quality_filter.h"
#include "ops/summary.h"
#include "r/guard.h"
#include "r/position_end_column.h"
#include "r/routines.h"
#include "r/summary_list.h"

using Rcpp::Named;
using Rcpp::traits::input_parameter;
using tolp_internal::call_guarded;

namespace {

// NA_REAL is R's missing number, so R code can test these columns with is.na().
double or_na(const std::optional<double>& value) { return value ? *value : NA_REAL; }

// R integers stop at INT_MAX; a count beyond it is shown as NA rather
// than wrapped to a negative number.
int count_as_integer(uint64_t count) {
  // The comparison is made in 64 bits, before the cast. 2147483647 passes unchanged, while
  // 2147483648 becomes NA.
  return count > static_cast<uint64_t>(INT_MAX) ? NA_INTEGER : static_cast<int>(count);
}

// Turns the merge result into a named list. The four averages are optional and go through or_na(),
// so every name is present even when a value is undefined. R code finds the entries by these
// names.
Rcpp::List merge_list(const tolp_internal::MergeSummary& summary) {
  return Rcpp::List::create(Named("merged_reads") = summary.merged_reads,
                            Named("unmerged_reads") = summary.unmerged_reads,
                            Named("mean_insert_size") = or_na(summary.mean_insert_size),
                            Named("sd_insert_size") = or_na(summary.sd_insert_size),
                            Named("mean_overlap") = or_na(summary.mean_overlap),
                            Named("mean_mismatch_rate") = or_na(summary.mean_mismatch_rate));
}

// A frame of one row for one end. The mean length and the GC percentage can be undefined and then
// show as NA, while the other columns are plain values.
Rcpp::DataFrame basic_stats_frame(const tolp_internal::BasicStats& stats) {
  return Rcpp::DataFrame::create(Named("total_sequences") = stats.total_sequences,
                                 Named("total_bases") = stats.total_bases,
                                 Named("seq_len_min") = stats.seq_len_min,
                                 Named("seq_len_mean") = or_na(stats.seq_len_mean),
                                 Named("seq_len_max") = stats.seq_len_max,
                                 Named("gc_percent") = or_na(stats.gc_percent));
}

// One row per element of `rows`, in the same order.
Rcpp::DataFrame per_base_quality_frame(const std::vector<tolp_internal::QualityRow>& rows) {
  const R_xlen_t n = static_cast<R_xlen_t>(rows.size());
  Rcpp::IntegerVector position(n);
  Rcpp::NumericVector mean_q(n);
  Rcpp::IntegerVector depth(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    position[i] = rows[i].position;
    mean_q[i] = or_na(rows[i].mean_q);
    // This column is an R integer, so a depth above INT_MAX shows as NA while the row's mean
    // quality stays.
    depth[i] = count_as_integer(rows[i].n);
  }
  // The helper gets the finished frame together with the rows it came from, so frame row i must
  // still describe rows[i] here. Sorting or dropping rows before this call would break that match.
  return tolp_internal::with_position_end(
      Rcpp::DataFrame::create(Named("position") = position, Named("mean_q") = mean_q,
                              Named("n") = depth),
      rows);
}

// Several rows may share a position, since each row is one base at one position with its count and
// fraction.
Rcpp::DataFrame per_base_content_frame(const std::vector<tolp_internal::ContentRow>& rows) {
  const R_xlen_t n = static_cast<R_xlen_t>(rows.size());
  Rcpp::IntegerVector position(n);
  Rcpp::CharacterVector base(n);
  Rcpp::NumericVector count(n);
  Rcpp::NumericVector fraction(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    position[i] = rows[i].position;
    // A single char has to become a string of length one, as R has no character type smaller than
    // a string.
    base[i] = std::string(1, rows[i].base);
    // Counts go out as doubles, which hold whole numbers exactly up to 2^53. A count above INT_MAX
    // therefore survives here, unlike the depth column of the quality table.
    count[i] = static_cast<double>(rows[i].count);
    fraction[i] = rows[i].fraction;
  }
  return tolp_internal::with_position_end(
      Rcpp::DataFrame::create(Named("position") = position, Named("base") = base,
                              Named("count") = count, Named("fraction") = fraction,
                              Named("stringsAsFactors") = false),
      rows);
}

// Shared by the tables that are plain pairs of key and count. The caller names the first column:
// with "length" the frame has the columns length and count. Keys are R integers, counts are
// doubles.
Rcpp::DataFrame counts_frame(const tolp_internal::CountRows& rows, const char* key_column) {
  const R_xlen_t n = static_cast<R_xlen_t>(rows.size());
  Rcpp::IntegerVector key(n);
  Rcpp::NumericVector count(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    key[i] = rows[i].first;
    count[i] = static_cast<double>(rows[i].second);
  }
  return Rcpp::DataFrame::create(Named(key_column) = key, Named("count") = count);
}

}  // namespace

// Builds the named list that R receives, with five tables per end and the insert sizes for a pair.
// It sits outside the unnamed namespace because it is a member of tolp_internal, and
// summary_routine() below calls it.
Rcpp::List tolp_internal::summary_list(const tolp_internal::SummaryResult& result) {
  Rcpp::List list;
  const char* const ends[] = {"_R1", "_R2"};
  // The second bound keeps the index inside the two suffixes. One end gives names such as
  // basic_stats_R1, and a second end adds the same names with _R2.
  for (size_t e = 0; e < result.ends.size() && e < 2; ++e) {
    const tolp_internal::EndTables& tables = result.ends[e];
    const std::string end = ends[e];
    list["basic_stats" + end] = basic_stats_frame(tables.basic_stats);
    list["per_base_quality" + end] = per_base_quality_frame(tables.per_base_quality);
    list["per_base_content" + end] = per_base_content_frame(tables.per_base_content);
    list["length_distribution" + end] = counts_frame(tables.length_distribution, "length");
    list["avg_read_quality" + end] = counts_frame(tables.avg_read_quality, "avg_quality");
  }
  // Left out altogether for a single end or when no insert sizes were counted, so R code must test
  // for the element rather than expect an empty frame.
  if (result.ends.size() == 2 && !result.insert_size.empty())
    list["insert_size"] = counts_frame(result.insert_size, "insert_size");
  return list;
}

namespace {

// Every quality-filter routine: the specified one returns NULL, the
// counted ones the records kept and dropped; the checked one takes
// check_pairs (nullptr: off).
SEXP quality_filter_routine(SEXP inputSEXP, SEXP outputSEXP, SEXP minMeanSEXP, SEXP maxLowSEXP,
                            SEXP thresholdSEXP, SEXP threadsSEXP, bool counted,
                            SEXP checkPairsSEXP) {
  // Argument conversion, the run and the building of the result all take place in this lambda, so
  // an exception from any of them is raised under call_guarded(). Code added to the routine
  // belongs inside it as well.
  return call_guarded([&]() -> SEXP {
    // The two path vectors are converted here and held by these objects, which must outlive the
    // call that refers to them. The plain numbers below are converted when they are passed on.
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    input_parameter<const std::vector<std::string>&>::type output(outputSEXP);
    input_parameter<double>::type min_mean_quality(minMeanSEXP);
    input_parameter<int>::type max_low_q_bases(maxLowSEXP);
    input_parameter<int>::type low_q_threshold(thresholdSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    const bool check_pairs = check_pairs_argument(checkPairsSEXP);
    const tolp_internal::FilterCounts counts = tolp_internal::quality_filter(
        input, output, min_mean_quality, max_low_q_bases, low_q_threshold, threads, check_pairs);
    // The filter has already run and written its output at this point; `counted` changes what is
    // returned, not what is done.
    if (!counted) return R_NilValue;
    // Doubles, because record counts can go beyond R's integer range. The names kept and dropped
    // are what R code looks up.
    return Rcpp::NumericVector::create(Rcpp::Named("kept") = static_cast<double>(counts.kept),
                                       Rcpp::Named("dropped") =
                                           static_cast<double>(counts.dropped));
  });
}

// Both merge routines; the checked one takes check_pairs (nullptr: off).
SEXP merge_pairs_routine(SEXP inputSEXP, SEXP mergedSEXP, SEXP unmergedSEXP, SEXP minOverlapSEXP,
                         SEXP rateSEXP, SEXP modeSEXP, SEXP flanksSEXP, SEXP reverseSEXP,
                         SEXP threadsSEXP, SEXP checkPairsSEXP) {
  // Follows the same pattern as quality_filter_routine(): convert the arguments, settle
  // check_pairs, run, then build the R value, all under the guard.
  return call_guarded([&]() -> SEXP {
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    // Merged reads go to one path, while the unmerged output is a vector of paths.
    input_parameter<const std::string&>::type output_merged(mergedSEXP);
    input_parameter<const std::vector<std::string>&>::type output_unmerged(unmergedSEXP);
    input_parameter<int>::type min_overlap(minOverlapSEXP);
    input_parameter<double>::type max_mismatch_rate(rateSEXP);
    input_parameter<const std::string&>::type consensus_mode(modeSEXP);
    input_parameter<bool>::type include_flanks(flanksSEXP);
    input_parameter<bool>::type reverse_complement_r2(reverseSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    const bool check_pairs = check_pairs_argument(checkPairsSEXP);
    // The native summary is turned into a list at once, so undefined averages reach R as NA.
    return merge_list(run_tolp_merge_pairs(input, output_merged, output_unmerged, min_overlap,
                                            max_mismatch_rate, consensus_mode, include_flanks,
                                            reverse_complement_r2, threads, check_pairs));
  });
}

// The summary routines; the checked ones take check_pairs (nullptr: off),
// the detailed one adds the detail tables from the same pass.
SEXP summary_routine(SEXP inputSEXP, SEXP phred33SEXP, SEXP minOverlapSEXP, SEXP rateSEXP,
                     SEXP maxReadsSEXP, SEXP threadsSEXP, SEXP checkPairsSEXP,
                     bool detailed = false) {
  // Both kinds of summary share this conversion, so an argument added here must be passed on in
  // both calls below.
  return call_guarded([&]() -> SEXP {
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    input_parameter<bool>::type phred33(phred33SEXP);
    input_parameter<int>::type min_overlap(minOverlapSEXP);
    input_parameter<double>::type max_mismatch_rate(rateSEXP);
    // An unsigned type of at least 64 bits, so the limit can be larger than an R integer.
    input_parameter<unsigned long long>::type max_reads(maxReadsSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    const bool check_pairs = check_pairs_argument(checkPairsSEXP);
    // Only one of the two runs is made. The detailed one has its own list builder, and both take
    // the same seven arguments in the same order.
    if (detailed)
      return detailed_summary_list(run_tolp_detailed_summary(
          input, phred33, min_overlap, max_mismatch_rate, max_reads, threads, check_pairs));
    return summary_list(run_tolp_summary(input, phred33, min_overlap, max_mismatch_rate, max_reads,
                                         threads, check_pairs));
  });
}

}  // namespace

extern "C" {

SEXP _tolp_rcpp_tolp_quality_filter(SEXP inputSEXP, SEXP outputSEXP, SEXP minMeanSEXP,
                                    SEXP maxLowSEXP, SEXP thresholdSEXP, SEXP threadsSEXP) {
  // With `false` the counts are dropped and R gets NULL.
  return quality_filter_routine(inputSEXP, outputSEXP, minMeanSEXP, maxLowSEXP, thresholdSEXP,
                                threadsSEXP, false, nullptr);
}

// The same operation with its counts: c(kept = , dropped = ) records.
SEXP _tolp_rcpp_tolp_quality_filter_counted(SEXP inputSEXP, SEXP outputSEXP, SEXP minMeanSEXP,
                                            SEXP maxLowSEXP, SEXP thresholdSEXP,
                                            SEXP threadsSEXP) {
  // Differs from the routine above in the `true` alone, so the filtering is the same.
  return quality_filter_routine(inputSEXP, outputSEXP, minMeanSEXP, maxLowSEXP, thresholdSEXP,
                                threadsSEXP, true, nullptr);
}

// The counted routine with check_pairs: inputs checked as mates.
SEXP _tolp_rcpp_tolp_quality_filter_checked(SEXP inputSEXP, SEXP outputSEXP, SEXP minMeanSEXP,
                                            SEXP maxLowSEXP, SEXP thresholdSEXP,
                                            SEXP threadsSEXP, SEXP checkPairsSEXP) {
  // There is no checked form without counts: this one returns kept and dropped too.
  return quality_filter_routine(inputSEXP, outputSEXP, minMeanSEXP, maxLowSEXP, thresholdSEXP,
                                threadsSEXP, true, checkPairsSEXP);
}

SEXP _tolp_rcpp_tolp_merge_pairs(SEXP inputSEXP, SEXP mergedSEXP, SEXP unmergedSEXP,
                                 SEXP minOverlapSEXP, SEXP rateSEXP, SEXP modeSEXP,
                                 SEXP flanksSEXP, SEXP reverseSEXP, SEXP threadsSEXP) {
  // The arguments are passed by position and all have the type SEXP, so the compiler would not
  // notice two of them swapped.
  return merge_pairs_routine(inputSEXP, mergedSEXP, unmergedSEXP, minOverlapSEXP, rateSEXP,
                             modeSEXP, flanksSEXP, reverseSEXP, threadsSEXP, nullptr);
}

// The same with check_pairs: R1 and R2 checked as mates.
SEXP _tolp_rcpp_tolp_merge_pairs_checked(SEXP inputSEXP, SEXP mergedSEXP, SEXP unmergedSEXP,
                                         SEXP minOverlapSEXP, SEXP rateSEXP, SEXP modeSEXP,
                                         SEXP flanksSEXP, SEXP reverseSEXP, SEXP threadsSEXP,
                                         SEXP checkPairsSEXP) {
  // Returns the same list as the unchecked routine; only the last argument differs.
  return merge_pairs_routine(inputSEXP, mergedSEXP, unmergedSEXP, minOverlapSEXP, rateSEXP,
                             modeSEXP, flanksSEXP, reverseSEXP, threadsSEXP, checkPairsSEXP);
}

SEXP _tolp_rcpp_tolp_summary(SEXP inputSEXP, SEXP phred33SEXP, SEXP minOverlapSEXP,
                             SEXP rateSEXP, SEXP maxReadsSEXP, SEXP threadsSEXP) {
  // `detailed` is left at its default of false, so the result is the plain summary list.
  return summary_routine(inputSEXP, phred33SEXP, minOverlapSEXP, rateSEXP, maxReadsSEXP,
                         threadsSEXP, nullptr);
}

// The same with check_pairs: a pair checked as mates.
SEXP _tolp_rcpp_tolp_summary_checked(SEXP inputSEXP, SEXP phred33SEXP, SEXP minOverlapSEXP,
                                     SEXP rateSEXP, SEXP maxReadsSEXP, SEXP threadsSEXP,
                                     SEXP checkPairsSEXP) {
  // The list has the same layout as that of the unchecked summary.
  return summary_routine(inputSEXP, phred33SEXP, minOverlapSEXP, rateSEXP, maxReadsSEXP,
                         threadsSEXP, checkPairsSEXP);
}

// The checked summary with its detail, counted in one pass.
SEXP _tolp_rcpp_tolp_detailed_summary(SEXP inputSEXP, SEXP phred33SEXP, SEXP minOverlapSEXP,
                                      SEXP rateSEXP, SEXP maxReadsSEXP, SEXP threadsSEXP,
                                      SEXP checkPairsSEXP) {
  // The final `true` selects the detailed run. A caller that wants no mate check still has to pass
  // a value for check_pairs.
  return summary_routine(inputSEXP, phred33SEXP, minOverlapSEXP, rateSEXP, maxReadsSEXP,
                         threadsSEXP, checkPairsSEXP, true);
}

}  // extern "C"
