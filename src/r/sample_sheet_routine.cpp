// .Call glue of tolp_sample_sheet(): a sheet from a path or from the named
// character columns R made of a data frame (R/sample-sheet.R), checked,
// its i5 reverse-complemented on request, checked for collisions, and
// returned as a named list of the columns the sheet has (R makes it a
// data frame).
#include <Rcpp.h>

#include <string>
#include <utility>
#include <vector>

#include "ops/sample_sheet.h"
#include "r/guard.h"
#include "r/routines.h"

using tolp_internal::call_guarded;
using tolp_internal::IndexColumn;
using tolp_internal::SampleSheet;

namespace {

SampleSheet sheet_of(SEXP samples) {
  if (TYPEOF(samples) == STRSXP)
    return tolp_internal::read_sample_sheet_file(Rcpp::as<std::string>(samples));
  const Rcpp::List columns(samples);
  std::vector<std::string> names;
  if (!Rf_isNull(columns.names()))
    names = Rcpp::as<std::vector<std::string>>(columns.names());
  std::vector<std::vector<std::string>> values;
  for (R_xlen_t c = 0; c < columns.size(); ++c)
    values.push_back(Rcpp::as<std::vector<std::string>>(columns[c]));
  return tolp_internal::sample_sheet_from_columns(names, values, "samples");
}

Rcpp::List sheet_columns(const SampleSheet& sheet) {
  const R_xlen_t n = static_cast<R_xlen_t>(sheet.rows.size());
  Rcpp::List columns;
  Rcpp::CharacterVector sample(n);
  for (R_xlen_t r = 0; r < n; ++r) sample[r] = sheet.rows[r].sample;
  columns["sample"] = sample;
  for (std::size_t c = 0; c < tolp_internal::kIndexColumns; ++c) {
    if (!sheet.has_column[c]) continue;
    Rcpp::CharacterVector index(n);
    for (R_xlen_t r = 0; r < n; ++r) index[r] = sheet.rows[r].indexes[c];
    columns[tolp_internal::index_column_name(static_cast<IndexColumn>(c))] = index;
  }
  return columns;
}

}  // namespace

extern "C" SEXP _tolp_rcpp_tolp_sample_sheet(SEXP samplesSEXP, SEXP max_mismatchesSEXP,
                                             SEXP reverse_complement_i5SEXP) {
  return call_guarded([&]() -> SEXP {
    const tolp_internal::IndexMismatches mismatches =
        tolp_internal::index_mismatches(Rcpp::as<std::vector<int>>(max_mismatchesSEXP));
    SampleSheet sheet = sheet_of(samplesSEXP);
    if (Rcpp::as<bool>(reverse_complement_i5SEXP))
      sheet = tolp_internal::reverse_complement_i5(std::move(sheet));
    tolp_internal::check_unambiguous(sheet, mismatches);
    return sheet_columns(sheet);
  });
}
