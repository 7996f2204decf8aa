// .Call glue of preprocessing: the arguments become the engine's settings
// and the run's counts an R list of named numeric vectors (counts as
// doubles, which hold any count exactly up to 2^53).
#include <Rcpp.h>

#include "ops/preprocess.h"
#include "r/guard.h"
#include "r/routines.h"

using Rcpp::Named;
using Rcpp::traits::input_parameter;
using tolp_internal::call_guarded;

namespace {

const char* const kMateNames[] = {"R1", "R2"};

template <typename Field>
Rcpp::NumericVector per_mate(const tolp_internal::PreprocessResult& result, Field field) {
  Rcpp::NumericVector values(result.mates.size());
  for (size_t m = 0; m < result.mates.size(); ++m)
    values[m] = static_cast<double>(result.mates[m].*field);
  return values;
}

Rcpp::List mates_list(const tolp_internal::PreprocessResult& result) {
  using tolp_internal::MateCounts;
  Rcpp::CharacterVector mate(result.mates.size());
  for (size_t m = 0; m < result.mates.size(); ++m) mate[m] = kMateNames[m];
  return Rcpp::List::create(Named("mate") = mate,
                            Named("reads_in") = per_mate(result, &MateCounts::reads_in),
                            Named("bases_in") = per_mate(result, &MateCounts::bases_in),
                            Named("reads_out") = per_mate(result, &MateCounts::reads_out),
                            Named("bases_out") = per_mate(result, &MateCounts::bases_out),
                            Named("unpaired_reads") = per_mate(result, &MateCounts::unpaired_reads),
                            Named("unpaired_bases") = per_mate(result, &MateCounts::unpaired_bases));
}

Rcpp::List trimming_list(const tolp_internal::PreprocessResult& result) {
  using tolp_internal::kTrimStepCount;
  Rcpp::CharacterVector step(kTrimStepCount);
  for (size_t s = 0; s < kTrimStepCount; ++s) step[s] = tolp_internal::kTrimStepNames[s];
  Rcpp::List list = Rcpp::List::create(Named("step") = step);
  for (size_t m = 0; m < result.mates.size(); ++m) {
    Rcpp::NumericVector reads(kTrimStepCount);
    Rcpp::NumericVector bases(kTrimStepCount);
    for (size_t s = 0; s < kTrimStepCount; ++s) {
      reads[s] = static_cast<double>(result.mates[m].steps[s].reads);
      bases[s] = static_cast<double>(result.mates[m].steps[s].bases);
    }
    list[std::string("reads_") + kMateNames[m]] = reads;
    list[std::string("bases_") + kMateNames[m]] = bases;
  }
  return list;
}

Rcpp::List adapters_list(const tolp_internal::PreprocessResult& result) {
  std::vector<std::string> mate;
  std::vector<std::string> sequence;
  std::vector<double> reads;
  for (size_t m = 0; m < result.adapters.size(); ++m)
    for (const tolp_internal::TailCount& tail : result.adapters[m]) {
      mate.push_back(kMateNames[m]);
      sequence.push_back(tail.sequence);
      reads.push_back(static_cast<double>(tail.reads));
    }
  return Rcpp::List::create(Named("mate") = Rcpp::wrap(mate),
                            Named("sequence") = Rcpp::wrap(sequence),
                            Named("reads") = Rcpp::wrap(reads));
}

Rcpp::List preprocess_list(const tolp_internal::PreprocessResult& result) {
  const tolp_internal::RecordCounts& records = result.records;
  Rcpp::NumericVector record_counts = Rcpp::NumericVector::create(
      Named("input") = static_cast<double>(records.input),
      Named("output") = static_cast<double>(records.output),
      Named("too_short") = static_cast<double>(records.too_short),
      Named("too_many_n") = static_cast<double>(records.too_many_n));
  return Rcpp::List::create(Named("paired") = result.paired, Named("records") = record_counts,
                            Named("mates") = mates_list(result),
                            Named("trimming") = trimming_list(result),
                            Named("adapters") = adapters_list(result));
}

}  // namespace

extern "C" {

SEXP _tolp_rcpp_tolp_preprocess(SEXP inputSEXP, SEXP outputSEXP, SEXP unpairedSEXP,
                                SEXP adapterSEXP, SEXP errorRateSEXP, SEXP minOverlapSEXP,
                                SEXP cutoffSEXP, SEXP cutoff5SEXP, SEXP minLengthSEXP,
                                SEXP maxNSEXP, SEXP polyGSEXP, SEXP threadsSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    input_parameter<const std::vector<std::string>&>::type output(outputSEXP);
    input_parameter<const std::vector<std::string>&>::type unpaired(unpairedSEXP);
    tolp_internal::PreprocessSettings settings;
    settings.adapter = Rcpp::as<std::vector<std::string>>(adapterSEXP);
    settings.error_rate = Rcpp::as<double>(errorRateSEXP);
    settings.min_overlap = Rcpp::as<int>(minOverlapSEXP);
    settings.quality_cutoff = Rcpp::as<int>(cutoffSEXP);
    settings.quality_cutoff_5 = Rcpp::as<int>(cutoff5SEXP);
    settings.min_length = Rcpp::as<int>(minLengthSEXP);
    settings.max_n = Rcpp::as<double>(maxNSEXP);
    settings.poly_g = Rcpp::as<bool>(polyGSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    return preprocess_list(
        tolp_internal::preprocess_reads(input, output, unpaired, settings, threads));
  });
}

}  // extern "C"
