// .Call glue of demultiplexing, barcode counting, adapter trimming and
// pairwise alignment, and the data frames they return.
#include "r/match_routines.h"

#include <string_view>

#include "match/align.h"
#include "ops/count_barcodes.h"
#include "ops/demux.h"
#include "ops/trim.h"
#include "r/guard.h"
#include "r/routines.h"

using Rcpp::traits::input_parameter;
using tolp_internal::call_guarded;

namespace {

// Two columns: the labels under `label_column`, and "count" as doubles,
// since counts can exceed R's integer range.
Rcpp::DataFrame counts_frame(const tolp_internal::LabelCounts& rows, const char* label_column) {
  // Labels and counts are filled at the same index, so each row keeps its pair and the rows keep
  // the order they came in. Empty rows give a frame with both columns and no rows.
  Rcpp::CharacterVector labels(rows.size());
  Rcpp::NumericVector counts(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    labels[i] = rows[i].label;
    // A double holds whole numbers exactly up to 2^53, so a count of 3,000,000,000, past the
    // integer limit of 2,147,483,647, still arrives unchanged.
    counts[i] = static_cast<double>(rows[i].count);
  }
  // Rcpp takes stringsAsFactors as an option of the conversion, not as a third column; it keeps
  // the labels a character column.
  return Rcpp::DataFrame::create(Rcpp::Named(label_column) = labels,
                                 Rcpp::Named("count") = counts,
                                 Rcpp::Named("stringsAsFactors") = false);
}

// The bytes of element i, read in place; NA reads as "NA".
std::string_view element_view(const Rcpp::CharacterVector& strings, R_xlen_t i) {
  SEXP element = STRING_ELT(strings, i);
  // The view points into R's own string and copies nothing, so it must not outlive the vector. The
  // bytes are taken as stored, without translating their encoding.
  return std::string_view(CHAR(element), static_cast<size_t>(LENGTH(element)));
}

// Every demultiplexing routine: the specified one returns NULL, the
// counted ones the records per label; the checked one takes check_pairs
// (nullptr: off).
SEXP demux_routine(SEXP inputSEXP, SEXP output_formatSEXP, SEXP barcodesSEXP,
                   SEXP max_distanceSEXP, SEXP threadsSEXP, bool counted, SEXP checkPairsSEXP) {
  // Argument conversion happens inside the guard as well, because an Rcpp exception from a bad
  // argument must not leave an extern "C" routine.
  return call_guarded([&]() -> SEXP {
    // The const& parameters are converted here and the converter objects own the resulting vectors
    // until the lambda ends. The by-value ints below are converted only when the demux call reads
    // them.
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    input_parameter<const std::vector<std::string>&>::type output_format(output_formatSEXP);
    input_parameter<const std::vector<std::string>&>::type barcodes(barcodesSEXP);
    input_parameter<int>::type max_distance(max_distanceSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    // The nullptr from the unchecked routines is a C++ null pointer, not R's NULL, so it has to go
    // through this helper and not through an Rcpp conversion.
    const bool check_pairs = check_pairs_argument(checkPairsSEXP);
    const std::vector<uint64_t> counts =
        tolp_internal::demux(input, output_format, barcodes, max_distance, threads, check_pairs);
    // The run is already complete here; the uncounted routine only drops the counts.
    if (!counted) return R_NilValue;
    Rcpp::NumericVector records(counts.begin(), counts.end());
    // `barcodes` is a converter object without begin() or end(). Binding it to a reference reaches
    // the vector it holds, without a copy.
    const std::vector<std::string>& names = barcodes;
    Rcpp::CharacterVector labels(names.begin(), names.end());
    // Names are attached by position, so these two must follow the barcodes in the order demux
    // counts them. With three barcodes, indices 0 to 2 are the barcodes, 3 is NO_MATCH and 4 is
    // MULTI_MATCH.
    labels.push_back("NO_MATCH");
    labels.push_back("MULTI_MATCH");
    records.names() = labels;
    return records;
  });
}

}  // namespace

// Has no guard of its own: exceptions pass through to call_guarded in the .Call routine below. The
// same holds for the two functions after it.
Rcpp::DataFrame rcpp_tolp_count_barcodes(const std::vector<std::string>& input,
                                         const std::vector<std::string>& barcodes,
                                         int max_distance, bool search_reverse_complement,
                                         int threads) {
  return counts_frame(tolp_internal::count_barcodes(input, barcodes, max_distance,
                                                    search_reverse_complement, threads),
                      "barcode");
}

Rcpp::DataFrame rcpp_tolp_trim_adapters(const std::vector<std::string>& input,
                                        const std::vector<std::string>& output,
                                        const std::vector<std::string>& adapters,
                                        int max_distance, bool discard_untrimmed, int threads) {
  return counts_frame(tolp_internal::trim_adapters(input, output, adapters, max_distance,
                                                   discard_untrimmed, threads),
                      "adapter");
}

Rcpp::DataFrame rcpp_tolp_align(Rcpp::CharacterVector query, Rcpp::CharacterVector target,
                                int max_distance, std::string wildcard, std::string boundary,
                                std::string distance_metric) {
  // The matcher is chosen once for all pairs. The loop takes its bound from `query` alone and
  // reads `target` at the same index, so both vectors must have the same length before it starts.
  const tolp::Matcher matcher =
      tolp_internal::align_matcher(query.size(), target.size(), boundary, distance_metric);
  const char wildcard_byte = tolp_internal::wildcard_byte(wildcard);
  const R_xlen_t n = query.size();
  Rcpp::IntegerVector start(n), end(n), distance(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    // Row i aligns query i with target i only; queries are not crossed with targets. An NA is
    // aligned as ordinary text, so it does not by itself make the row NA.
    const MatchResult m =
        matcher(element_view(query, i), element_view(target, i), max_distance, wildcard_byte);
    // Positions are passed on as the matcher reports them, with no shift to R's counting from one.
    // The casts are there because the columns are R integers.
    start[i] = static_cast<int>(m.start);
    end[i] = static_cast<int>(m.end);
    distance[i] = m.distance;
  }
  return Rcpp::DataFrame::create(Rcpp::Named("start") = start, Rcpp::Named("end") = end,
                                 Rcpp::Named("distance") = distance);
}

extern "C" {

SEXP _tolp_rcpp_tolp_count_barcodes(SEXP inputSEXP, SEXP barcodesSEXP, SEXP max_distanceSEXP,
                                    SEXP search_reverse_complementSEXP, SEXP threadsSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    input_parameter<const std::vector<std::string>&>::type barcodes(barcodesSEXP);
    input_parameter<int>::type max_distance(max_distanceSEXP);
    input_parameter<bool>::type search_reverse_complement(search_reverse_complementSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    // The scalar converters turn into int and bool as this call reads them, so a scalar of the
    // wrong length or type fails here, before any counting starts.
    return rcpp_tolp_count_barcodes(input, barcodes, max_distance, search_reverse_complement,
                                    threads);
  });
}

SEXP _tolp_rcpp_tolp_demux(SEXP inputSEXP, SEXP output_formatSEXP, SEXP barcodesSEXP,
                           SEXP max_distanceSEXP, SEXP threadsSEXP) {
  // `false` makes the result NULL, and nullptr leaves the mate check off.
  return demux_routine(inputSEXP, output_formatSEXP, barcodesSEXP, max_distanceSEXP, threadsSEXP,
                       false, nullptr);
}

// The same operation with its counts: records per label, named by label,
// in the order barcodes, NO_MATCH, MULTI_MATCH.
SEXP _tolp_rcpp_tolp_demux_counted(SEXP inputSEXP, SEXP output_formatSEXP, SEXP barcodesSEXP,
                                   SEXP max_distanceSEXP, SEXP threadsSEXP) {
  return demux_routine(inputSEXP, output_formatSEXP, barcodesSEXP, max_distanceSEXP, threadsSEXP,
                       true, nullptr);
}

// The counted routine with check_pairs: inputs checked as mates.
SEXP _tolp_rcpp_tolp_demux_checked(SEXP inputSEXP, SEXP output_formatSEXP, SEXP barcodesSEXP,
                                   SEXP max_distanceSEXP, SEXP threadsSEXP,
                                   SEXP checkPairsSEXP) {
  // The checked routine returns counts too; it differs from the counted one only in passing on the
  // caller's check_pairs value.
  return demux_routine(inputSEXP, output_formatSEXP, barcodesSEXP, max_distanceSEXP, threadsSEXP,
                       true, checkPairsSEXP);
}

SEXP _tolp_rcpp_tolp_trim_adapters(SEXP inputSEXP, SEXP outputSEXP, SEXP adaptersSEXP,
                                   SEXP max_distanceSEXP, SEXP discard_untrimmedSEXP,
                                   SEXP threadsSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    input_parameter<const std::vector<std::string>&>::type output(outputSEXP);
    input_parameter<const std::vector<std::string>&>::type adapters(adaptersSEXP);
    input_parameter<int>::type max_distance(max_distanceSEXP);
    input_parameter<bool>::type discard_untrimmed(discard_untrimmedSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    return rcpp_tolp_trim_adapters(input, output, adapters, max_distance, discard_untrimmed,
                                   threads);
  });
}

SEXP _tolp_rcpp_tolp_align(SEXP querySEXP, SEXP targetSEXP, SEXP max_distanceSEXP,
                           SEXP wildcardSEXP, SEXP boundarySEXP, SEXP distance_metricSEXP) {
  return call_guarded([&]() -> SEXP {
    // A character vector is wrapped, not copied, so the views made during alignment read the
    // caller's own strings.
    input_parameter<Rcpp::CharacterVector>::type query(querySEXP);
    input_parameter<Rcpp::CharacterVector>::type target(targetSEXP);
    input_parameter<int>::type max_distance(max_distanceSEXP);
    input_parameter<std::string>::type wildcard(wildcardSEXP);
    input_parameter<std::string>::type boundary(boundarySEXP);
    input_parameter<std::string>::type distance_metric(distance_metricSEXP);
    return rcpp_tolp_align(query, target, max_distance, wildcard, boundary, distance_metric);
  });
}

}  // extern "C"
