// .Call glue of the per-position summary detail: one data frame per read
// end, in a list named R1 (and R2 for pairs); with the sequence figures,
// seven more data frames per end after those. The detailed summary puts
// these after the tables of the summary, from one pass.
#include <Rcpp.h>

#include "ops/detailed_summary.h"
#include "ops/summary_detail.h"
#include "r/guard.h"
#include "r/position_end_column.h"
#include "r/routines.h"
#include "r/summary_list.h"

using Rcpp::Named;
using Rcpp::traits::input_parameter;
using tolp_internal::call_guarded;

namespace {

// Builds one end's quantile table by filling plain column vectors in a single pass. Row i of every
// column comes from rows[i], so the columns have equal length as a data frame requires.
Rcpp::DataFrame detail_frame(const std::vector<tolp_internal::DetailRow>& rows) {
  const R_xlen_t n = static_cast<R_xlen_t>(rows.size());
  Rcpp::IntegerVector position(n);
  Rcpp::IntegerVector q10(n), q25(n), q50(n), q75(n), q90(n);
  Rcpp::NumericVector n_fraction(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    const tolp_internal::DetailRow& row = rows[i];
    position[i] = row.position;
    q10[i] = row.q10;
    q25[i] = row.q25;
    q50[i] = row.q50;
    q75[i] = row.q75;
    q90[i] = row.q90;
    n_fraction[i] = row.n_fraction;
  }
  // The rows go along with the frame, so both must keep the same order and length; sorting or
  // filtering one alone would break the match.
  return tolp_internal::with_position_end(
      Rcpp::DataFrame::create(Named("position") = position, Named("q10") = q10,
                              Named("q25") = q25, Named("q50") = q50, Named("q75") = q75,
                              Named("q90") = q90, Named("n_fraction") = n_fraction),
      rows);
}

// One row per duplication level, in the order of figures.rows. The level is text, not a number.
Rcpp::DataFrame duplication_levels_frame(const tolp_internal::DuplicationFigures& figures) {
  const R_xlen_t n = static_cast<R_xlen_t>(figures.rows.size());
  Rcpp::CharacterVector level(n);
  Rcpp::NumericVector distinct_percent(n), reads_percent(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    level[i] = figures.rows[i].level;
    distinct_percent[i] = figures.rows[i].distinct_percent;
    reads_percent[i] = figures.rows[i].reads_percent;
  }
  // DataFrame::create consumes stringsAsFactors as an option, so it does not become a fourth
  // column; set to false, it keeps `level` a character column.
  return Rcpp::DataFrame::create(Named("level") = level,
                                 Named("distinct_percent") = distinct_percent,
                                 Named("reads_percent") = reads_percent,
                                 Named("stringsAsFactors") = false);
}

// A single-row frame: each column is a scalar of length one.
Rcpp::DataFrame duplication_totals_frame(const tolp_internal::DuplicationFigures& figures) {
  // An unset percentage becomes NA, which R code can tell apart from a real 0.
  const double remaining =
      figures.remaining_percent ? *figures.remaining_percent : NA_REAL;
  // The counts go out as doubles because an R integer ends at 2147483647; a double is exact for
  // whole numbers up to 2^53.
  return Rcpp::DataFrame::create(
      Named("tracked_reads") = static_cast<double>(figures.tracked_reads),
      Named("distinct_sequences") = static_cast<double>(figures.distinct_sequences),
      Named("remaining_percent") = remaining);
}

Rcpp::DataFrame overrepresented_frame(const std::vector<tolp_internal::OverrepresentedRow>& rows) {
  const R_xlen_t n = static_cast<R_xlen_t>(rows.size());
  Rcpp::CharacterVector sequence(n), source(n);
  Rcpp::NumericVector count(n), percent(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    sequence[i] = rows[i].sequence;
    count[i] = static_cast<double>(rows[i].count);
    percent[i] = rows[i].percent;
    // A row without a source shows NA in R, not an empty string. Both branches are spelled as
    // Rcpp::String because the conditional operator needs a common type, which NA_STRING and
    // std::string do not have.
    source[i] = rows[i].source.empty() ? Rcpp::String(NA_STRING) : Rcpp::String(rows[i].source);
  }
  return Rcpp::DataFrame::create(Named("sequence") = sequence, Named("count") = count,
                                 Named("percent") = percent, Named("source") = source,
                                 Named("stringsAsFactors") = false);
}

// Long format: the adapter is a value in a column, not a column of its own, so the set of columns
// stays the same however many adapters there are.
Rcpp::DataFrame adapter_content_frame(const std::vector<tolp_internal::AdapterContentRow>& rows) {
  const R_xlen_t n = static_cast<R_xlen_t>(rows.size());
  Rcpp::IntegerVector position(n);
  Rcpp::CharacterVector adapter(n);
  Rcpp::NumericVector fraction(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    position[i] = rows[i].position;
    adapter[i] = rows[i].adapter;
    fraction[i] = rows[i].fraction;
  }
  // The text column is fixed as character here, before with_position_end receives the frame.
  return tolp_internal::with_position_end(
      Rcpp::DataFrame::create(Named("position") = position, Named("adapter") = adapter,
                              Named("fraction") = fraction, Named("stringsAsFactors") = false),
      rows);
}

// A table of counts by quality. It has no position column, so unlike the per-position tables it
// does not go through with_position_end.
Rcpp::DataFrame per_sequence_quality_frame(
    const std::vector<tolp_internal::SequenceQualityRow>& rows) {
  const R_xlen_t n = static_cast<R_xlen_t>(rows.size());
  Rcpp::IntegerVector quality(n);
  Rcpp::NumericVector count(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    quality[i] = rows[i].quality;
    count[i] = static_cast<double>(rows[i].count);
  }
  return Rcpp::DataFrame::create(Named("quality") = quality, Named("count") = count);
}

// `count` and `theoretical` are both numeric columns, so fractional values survive; an
// IntegerVector would truncate them.
Rcpp::DataFrame per_sequence_gc_frame(const std::vector<tolp_internal::GcRow>& rows) {
  const R_xlen_t n = static_cast<R_xlen_t>(rows.size());
  Rcpp::IntegerVector gc_percent(n);
  Rcpp::NumericVector count(n), theoretical(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    gc_percent[i] = rows[i].gc_percent;
    count[i] = rows[i].count;
    theoretical[i] = rows[i].theoretical;
  }
  return Rcpp::DataFrame::create(Named("gc_percent") = gc_percent, Named("count") = count,
                                 Named("theoretical") = theoretical);
}

// Long format again, with tile and position together describing a row. The tile stays text, and
// the deviation is a double, so its sign and fraction are kept.
Rcpp::DataFrame per_tile_quality_frame(const std::vector<tolp_internal::TileRow>& rows) {
  const R_xlen_t n = static_cast<R_xlen_t>(rows.size());
  Rcpp::CharacterVector tile(n);
  Rcpp::IntegerVector position(n);
  Rcpp::NumericVector deviation(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    tile[i] = rows[i].tile;
    position[i] = rows[i].position;
    deviation[i] = rows[i].deviation;
  }
  return tolp_internal::with_position_end(
      Rcpp::DataFrame::create(Named("tile") = tile, Named("position") = position,
                              Named("deviation") = deviation, Named("stringsAsFactors") = false),
      rows);
}

// R1 (and R2) quantile tables, then, when the pass counted them, each
// end's duplication levels and totals, over-represented sequences,
// adapter content, reads by mean quality, GC content and quality per tile.
Rcpp::List detail_list(const tolp_internal::SummaryDetail& detail) {
  // Assigning to a name the list lacks appends an element, so the order of the assignments below
  // is the order R sees.
  Rcpp::List list;
  const std::string ends[] = {"R1", "R2"};
  // The bound of 2 protects the `ends` array from being read past its end. Single-end data has one
  // entry and gives only R1.
  for (size_t e = 0; e < detail.ends.size() && e < 2; ++e)
    list[ends[e]] = detail_frame(detail.ends[e]);
  // `sequences` is empty when the pass did not count these figures, and the loop then adds
  // nothing. With them, a pair gives 2 + 2 * 7 = 16 elements and a single end 1 + 7 = 8; all seven
  // of R1 come before those of R2.
  for (size_t e = 0; e < detail.sequences.size() && e < 2; ++e) {
    const tolp_internal::SequenceFigures& figures = detail.sequences[e];
    // The end is the suffix of the name, as in duplication_levels_R1. One duplication result feeds
    // two frames, since its per-level rows and its totals have different lengths.
    list["duplication_levels_" + ends[e]] = duplication_levels_frame(figures.duplication);
    list["duplication_totals_" + ends[e]] = duplication_totals_frame(figures.duplication);
    list["overrepresented_sequences_" + ends[e]] = overrepresented_frame(figures.overrepresented);
    list["adapter_content_" + ends[e]] = adapter_content_frame(figures.adapter_content);
    list["per_sequence_quality_" + ends[e]] = per_sequence_quality_frame(figures.per_sequence_quality);
    list["per_sequence_gc_" + ends[e]] = per_sequence_gc_frame(figures.per_sequence_gc);
    list["per_tile_quality_" + ends[e]] = per_tile_quality_frame(figures.per_tile_quality);
  }
  return list;
}

// Both routines take the same arguments; `sequences` adds the sequence
// figures (duplication, over-represented sequences, adapter content, mean
// quality, GC content, tiles).
SEXP summary_detail_routine(SEXP inputSEXP, SEXP phred33SEXP, SEXP maxReadsSEXP,
                            SEXP threadsSEXP, bool sequences) {
  // The guard sits in this shared helper, so the two extern "C" functions below can forward their
  // arguments without one of their own.
  return call_guarded([&]() -> SEXP {
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    input_parameter<bool>::type phred33(phred33SEXP);
    input_parameter<unsigned long long>::type max_reads(maxReadsSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    // Only the chosen branch runs, so the input is processed once per call. The result is a
    // temporary that lives until detail_list has copied its figures into R vectors.
    return detail_list(sequences ? run_tolp_summary_detail_sequences(input, phred33, max_reads, threads)
                                 : run_tolp_summary_detail(input, phred33, max_reads, threads));
  });
}

}  // namespace

// Passes false, so the pass is the one without the sequence figures.
extern "C" SEXP _tolp_rcpp_tolp_summary_detail(SEXP inputSEXP, SEXP phred33SEXP,
                                               SEXP maxReadsSEXP, SEXP threadsSEXP) {
  return summary_detail_routine(inputSEXP, phred33SEXP, maxReadsSEXP, threadsSEXP, false);
}

// Passes true: the quantile tables keep their names and places, and the sequence tables follow
// them.
extern "C" SEXP _tolp_rcpp_tolp_summary_detail_sequences(SEXP inputSEXP, SEXP phred33SEXP,
                                                         SEXP maxReadsSEXP, SEXP threadsSEXP) {
  return summary_detail_routine(inputSEXP, phred33SEXP, maxReadsSEXP, threadsSEXP, true);
}

namespace tolp_internal {

// Joins both parts of one result into a flat list, with the summary's tables first and the detail
// in the order detail_list gave it.
Rcpp::List detailed_summary_list(const DetailedSummary& result) {
  Rcpp::List list = summary_list(result.summary);
  const Rcpp::List detail = detail_list(result.detail);
  const Rcpp::CharacterVector names = detail.names();
  // Assignment is by name, so a detail table that shared a name with a summary table would replace
  // it instead of being appended; names must stay distinct across the two lists. The data frames
  // themselves are shared, not copied.
  for (R_xlen_t i = 0; i < detail.size(); ++i) list[Rcpp::as<std::string>(names[i])] = detail[i];
  return list;
}

}  // namespace tolp_internal
