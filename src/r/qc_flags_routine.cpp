// .Call glue of the quality-control flags: the limits table as a data
// frame (FastQC's defaults, or a FastQC limits file over them), and the
// flags of read ends whose table columns R has gathered from a summary
// (R/qc-flags.R) into a list per end, a column NULL for a table the
// summary lacks.
#include <Rcpp.h>

#include <optional>
#include <string>
#include <vector>

#include "ops/qc_flags.h"
#include "r/guard.h"
#include "r/routines.h"

using Rcpp::Named;
using tolp_internal::call_guarded;
using tolp_internal::QcEndInput;

namespace {

// Gives one row per limit, in the order of `limits`. The columns are allocated at full length
// first and filled by index, so each vector needs an assignment in the loop.
Rcpp::DataFrame limits_frame(const tolp_internal::QcLimits& limits) {
  const R_xlen_t n = static_cast<R_xlen_t>(limits.size());
  Rcpp::CharacterVector module(n), name(n), measure(n), comparison(n);
  Rcpp::NumericVector warn(n), fail(n);
  Rcpp::LogicalVector ignore(n);
  for (R_xlen_t i = 0; i < n; ++i) {
    module[i] = limits[i].module;
    name[i] = limits[i].name;
    measure[i] = limits[i].measure;
    // The comparison goes out as text for R to show; limits_of() does not read this column back.
    comparison[i] = tolp_internal::qc_comparison_text(limits[i].comparison);
    warn[i] = limits[i].warn;
    fail[i] = limits[i].fail;
    ignore[i] = limits[i].ignore;
  }
  return Rcpp::DataFrame::create(Named("module") = module, Named("name") = name,
                                 Named("measure") = measure, Named("comparison") = comparison,
                                 Named("warn") = warn, Named("fail") = fail,
                                 Named("ignore") = ignore, Named("stringsAsFactors") = false);
}

// R has checked the columns' types (R/qc-flags.R); the rows' values are
// checked here.
tolp_internal::QcLimits limits_of(const Rcpp::DataFrame& frame) {
  // Only these four columns are read. The module, measure and comparison columns that
  // limits_frame() writes are ignored here, so editing them in R does not change the limits.
  const Rcpp::CharacterVector name = frame["name"];
  const Rcpp::NumericVector warn = frame["warn"];
  const Rcpp::NumericVector fail = frame["fail"];
  const Rcpp::LogicalVector ignore = frame["ignore"];
  std::vector<tolp_internal::QcLimitValues> rows;
  // An NA in `ignore` counts as FALSE, because only an exact TRUE matches. The number of rows
  // follows `name`, so the other three columns must be at least as long.
  for (R_xlen_t i = 0; i < name.size(); ++i)
    rows.push_back({Rcpp::as<std::string>(name[i]), warn[i], fail[i], ignore[i] == TRUE});
  return tolp_internal::qc_limits_from(rows);
}

// A table can be absent in two ways, with no element of that name or with an element that is NULL.
// The name is tested first, because looking up an unknown name in an Rcpp list throws.
bool has(const Rcpp::List& end, const char* column) {
  return end.containsElementNamed(column) && !Rf_isNull(end[column]);
}

// Copies the column into a C++ vector, and an R integer column is converted to double on the way.
// Callers test has() on one column of a table before reading that table.
std::vector<double> numbers(const Rcpp::List& end, const char* column) {
  return Rcpp::as<std::vector<double>>(end[column]);
}

std::vector<int> integers(const Rcpp::List& end, const char* column) {
  return Rcpp::as<std::vector<int>>(end[column]);
}

std::vector<std::string> strings(const Rcpp::List& end, const char* column) {
  return Rcpp::as<std::vector<std::string>>(end[column]);
}

// Keeps a missing column apart from one of length zero: the first gives nullopt, the second an
// empty vector.
std::optional<std::vector<double>> column(const Rcpp::List& end, const char* column) {
  if (!has(end, column)) return std::nullopt;
  return numbers(end, column);
}

// Rows of two columns `<prefix>_key` and `<prefix>_count`.
std::optional<std::vector<QcEndInput::KeyCount>> key_counts(const Rcpp::List& end,
                                                            const std::string& prefix) {
  // The prefix "length", for instance, reads the columns "length_key" and "length_count".
  const std::string key_name = prefix + "_key";
  const std::string count_name = prefix + "_count";
  // The key column alone decides whether the table exists; the count column is then read without a
  // test of its own.
  if (!has(end, key_name.c_str())) return std::nullopt;
  const std::vector<double> keys = numbers(end, key_name.c_str());
  const std::vector<double> counts = numbers(end, count_name.c_str());
  std::vector<QcEndInput::KeyCount> rows;
  // Stops at the shorter column, so three keys with two counts would give two rows and no read
  // past the end.
  for (size_t i = 0; i < keys.size() && i < counts.size(); ++i)
    rows.push_back({keys[i], counts[i]});
  return rows;
}

// Builds the native input of one end. Each table is tested through one of its columns, and a table
// that fails the test leaves its optional unset. The column names must match those that R puts in
// the list.
QcEndInput end_input(const Rcpp::List& end) {
  QcEndInput input;
  // Read without has(), so the count of reads is a required element, unlike the tables below.
  input.reads = Rcpp::as<double>(end["reads"]);
  if (has(end, "quality_position")) {
    const std::vector<int> position = integers(end, "quality_position");
    const std::vector<double> lower = numbers(end, "quality_lower");
    const std::vector<double> median = numbers(end, "quality_median");
    // emplace() creates the table before any row is added, so columns of length zero give a
    // present but empty table rather than an absent one.
    std::vector<QcEndInput::BaseQuality>& rows = input.base_quality.emplace();
    for (size_t i = 0; i < position.size() && i < lower.size() && i < median.size(); ++i)
      rows.push_back({position[i], lower[i], median[i]});
  }
  if (has(end, "tile_position")) {
    const std::vector<std::string> tile = strings(end, "tile_tile");
    const std::vector<int> position = integers(end, "tile_position");
    const std::vector<double> deviation = numbers(end, "tile_deviation");
    std::vector<QcEndInput::TileDeviation>& rows = input.tile_deviation.emplace();
    for (size_t i = 0; i < tile.size() && i < position.size() && i < deviation.size(); ++i)
      rows.push_back({tile[i], position[i], deviation[i]});
  }
  input.sequence_quality = key_counts(end, "sequence_quality");
  // The base arrives as a string, and its first character is kept. An empty string becomes the NUL
  // character, since it has no first character to take.
  if (has(end, "content_position")) {
    const std::vector<int> position = integers(end, "content_position");
    const std::vector<std::string> base = strings(end, "content_base");
    const std::vector<double> count = numbers(end, "content_count");
    std::vector<QcEndInput::BaseCount>& rows = input.base_content.emplace();
    for (size_t i = 0; i < position.size() && i < base.size() && i < count.size(); ++i)
      rows.push_back({position[i], base[i].empty() ? '\0' : base[i][0], count[i]});
  }
  // This table has no position column: a row's place in the vector is all that identifies it, so
  // the order from R must be kept.
  if (has(end, "gc_count")) {
    const std::vector<double> count = numbers(end, "gc_count");
    const std::vector<double> theoretical = numbers(end, "gc_theoretical");
    std::vector<QcEndInput::GcCount>& rows = input.sequence_gc.emplace();
    for (size_t i = 0; i < count.size() && i < theoretical.size(); ++i)
      rows.push_back({count[i], theoretical[i]});
  }
  input.lengths = key_counts(end, "length");
  if (has(end, "remaining_percent")) {
    const double remaining = Rcpp::as<double>(end["remaining_percent"]);
    // NA and NaN both leave the optional unset, as a NULL element does.
    if (!ISNAN(remaining)) input.remaining_percent = remaining;
  }
  input.overrepresented_percent = column(end, "overrepresented_percent");
  if (has(end, "adapter_position")) {
    const std::vector<std::string> adapter = strings(end, "adapter_name");
    const std::vector<int> position = integers(end, "adapter_position");
    const std::vector<double> fraction = numbers(end, "adapter_fraction");
    std::vector<QcEndInput::AdapterShare>& rows = input.adapter_content.emplace();
    for (size_t i = 0; i < adapter.size() && i < position.size() && i < fraction.size(); ++i)
      rows.push_back({adapter[i], position[i], fraction[i]});
  }
  return input;
}

// Adds one row per flag, end by end in list order and in the order qc_flags() returns them. The
// four vectors grow together, so a push to one needs a push to the others.
Rcpp::DataFrame flags_frame(const Rcpp::List& ends, const tolp_internal::QcLimits& limits) {
  // Names are looked up by the same index as the ends, so the list must be named.
  const Rcpp::CharacterVector end_names = ends.names();
  std::vector<std::string> end, module, status;
  std::vector<double> value;
  for (R_xlen_t e = 0; e < ends.size(); ++e) {
    for (const tolp_internal::QcFlag& flag : qc_flags(end_input(ends[e]), limits)) {
      end.push_back(Rcpp::as<std::string>(end_names[e]));
      module.push_back(flag.module);
      // A flag without a value keeps its row and shows NA, so its status still reaches R.
      value.push_back(flag.value ? *flag.value : NA_REAL);
      status.push_back(tolp_internal::qc_status_name(flag.status));
    }
  }
  return Rcpp::DataFrame::create(Named("end") = end, Named("module") = module,
                                 Named("value") = value, Named("status") = status,
                                 Named("stringsAsFactors") = false);
}

}  // namespace

// `path`: NULL for FastQC's defaults, else a FastQC limits file.
extern "C" SEXP _tolp_rcpp_tolp_qc_limits(SEXP pathSEXP) {
  // The conversion of the path and the reading of the file both happen inside the guarded lambda,
  // so a C++ exception from either is raised under call_guarded() and not directly in the .Call
  // entry.
  return call_guarded([&]() -> SEXP {
    if (Rf_isNull(pathSEXP)) return limits_frame(tolp_internal::kFastqcLimits);
    return limits_frame(tolp_internal::read_fastqc_limits_file(Rcpp::as<std::string>(pathSEXP)));
  });
}

extern "C" SEXP _tolp_rcpp_tolp_qc_flags(SEXP endsSEXP, SEXP limitsSEXP) {
  return call_guarded([&]() -> SEXP {
    // Both arguments are converted inside the guard too, as a list or data frame of the wrong
    // shape can throw.
    return flags_frame(Rcpp::List(endsSEXP), limits_of(Rcpp::DataFrame(limitsSEXP)));
  });
}
