// .Call glue of preprocessing: the arguments become the engine's settings
// and the run's counts an R list of named numeric vectors (counts as
// doubles, which hold any count exactly up to 2^53).
#include <Rcpp.h>

#include "core/errors.h"
#include "ops/preprocess.h"
#include "r/guard.h"
#include "r/routines.h"

using Rcpp::Named;
using Rcpp::traits::input_parameter;
using tolp_internal::call_guarded;

namespace {

// Indexed by mate number, both for `mate` values and as the suffix of column names such as
// "reads_R1". Two entries mean that a result may hold at most two mates.
const char* const kMateNames[] = {"R1", "R2"};

// What a result lists: the positional routine keeps the figures it has
// always returned, which its callers rely on; the settings routine lists
// every figure. Steps and filters the positional routine cannot turn on
// would only ever be zero there.
enum class Shape { positional, full };

// The positional routine's trimming steps: those that come first in the
// report's order.
constexpr size_t kPositionalTrimSteps = tolp_internal::kReadThrough + 1;

// `field` is a pointer to a MateCounts member, so one function builds every per-mate column. The
// result has one value per mate, in mate order.
template <typename Field>
Rcpp::NumericVector per_mate(const tolp_internal::PreprocessResult& result, Field field) {
  Rcpp::NumericVector values(result.mates.size());
  for (size_t m = 0; m < result.mates.size(); ++m)
    values[m] = static_cast<double>(result.mates[m].*field);
  return values;
}

Rcpp::List mates_list(const tolp_internal::PreprocessResult& result, Shape shape) {
  using tolp_internal::MateCounts;
  Rcpp::CharacterVector mate(result.mates.size());
  for (size_t m = 0; m < result.mates.size(); ++m) mate[m] = kMateNames[m];
  Rcpp::List list =
      Rcpp::List::create(Named("mate") = mate,
                         Named("reads_in") = per_mate(result, &MateCounts::reads_in),
                         Named("bases_in") = per_mate(result, &MateCounts::bases_in),
                         Named("reads_out") = per_mate(result, &MateCounts::reads_out),
                         Named("bases_out") = per_mate(result, &MateCounts::bases_out),
                         Named("unpaired_reads") = per_mate(result, &MateCounts::unpaired_reads),
                         Named("unpaired_bases") = per_mate(result, &MateCounts::unpaired_bases));
  // Assigning to a name the list lacks appends it, so umi_reads comes last and the earlier
  // elements keep their places in both shapes.
  if (shape == Shape::full) list["umi_reads"] = per_mate(result, &MateCounts::umi_reads);
  return list;
}

Rcpp::List trimming_list(const tolp_internal::PreprocessResult& result, Shape shape) {
  // The positional shape is a prefix of the full one: both start at step 0, and only the number of
  // rows differs. This works only while the positional steps stay first in kTrimStepNames.
  const size_t steps =
      shape == Shape::full ? tolp_internal::kTrimStepCount : kPositionalTrimSteps;
  Rcpp::CharacterVector step(steps);
  for (size_t s = 0; s < steps; ++s) step[s] = tolp_internal::kTrimStepNames[s];
  Rcpp::List list = Rcpp::List::create(Named("step") = step);
  // One row per step and two columns per mate, so two mates give step, reads_R1, bases_R1,
  // reads_R2, bases_R2.
  for (size_t m = 0; m < result.mates.size(); ++m) {
    // New vectors are made for each mate because an Rcpp vector is a handle to an R object.
    // Reusing one would let the second mate overwrite the columns already stored for the first.
    Rcpp::NumericVector reads(steps);
    Rcpp::NumericVector bases(steps);
    for (size_t s = 0; s < steps; ++s) {
      reads[s] = static_cast<double>(result.mates[m].steps[s].reads);
      bases[s] = static_cast<double>(result.mates[m].steps[s].bases);
    }
    list[std::string("reads_") + kMateNames[m]] = reads;
    list[std::string("bases_") + kMateNames[m]] = bases;
  }
  return list;
}

// One row per mate and sequence, with the mate's name repeated. Two sequences for R1 and one for
// R2 give mate = R1, R1, R2. The row count is not known beforehand, hence the growing
// std::vectors; with no adapters all three columns are empty.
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

// Per mate: the adapter each was trimmed with and how it was chosen.
Rcpp::List adapter_used_list(const tolp_internal::PreprocessResult& result) {
  // Rows follow adapters_used and not `mates`, so the list is empty when no adapter was recorded.
  const auto& used = result.adapters_used;
  Rcpp::CharacterVector mate(used.size()), sequence(used.size()), source(used.size()),
      name(used.size());
  Rcpp::NumericVector reads(used.size()), sampled(used.size());
  for (size_t m = 0; m < used.size(); ++m) {
    mate[m] = kMateNames[m];
    sequence[m] = used[m].sequence;
    source[m] = used[m].source;
    name[m] = used[m].name;
    reads[m] = static_cast<double>(used[m].reads);
    sampled[m] = static_cast<double>(used[m].sampled);
  }
  return Rcpp::List::create(Named("mate") = mate, Named("sequence") = sequence,
                            Named("source") = source, Named("name") = name,
                            Named("reads") = reads, Named("sampled") = sampled);
}

// Per kind of adapter cut (and the indel matches among them), reads per mate.
Rcpp::List adapter_cuts_list(const tolp_internal::PreprocessResult& result) {
  using tolp_internal::kAdapterCutCount;
  // One slot more than there are kinds; the last one, at index kAdapterCutCount, holds the indel
  // row.
  Rcpp::CharacterVector kind(kAdapterCutCount + 1);
  for (size_t k = 0; k < kAdapterCutCount; ++k) kind[k] = tolp_internal::kAdapterCutNames[k];
  kind[kAdapterCutCount] = "indel";
  Rcpp::List list = Rcpp::List::create(Named("kind") = kind);
  for (size_t m = 0; m < result.mates.size(); ++m) {
    Rcpp::NumericVector reads(kAdapterCutCount + 1);
    for (size_t k = 0; k < kAdapterCutCount; ++k)
      reads[k] = static_cast<double>(result.mates[m].cuts[k]);
    // These reads are already counted under their kind in the rows above, so a total over the
    // column must leave this row out.
    reads[kAdapterCutCount] = static_cast<double>(result.mates[m].indel_cuts);
    list[std::string("reads_") + kMateNames[m]] = reads;
  }
  return list;
}

Rcpp::NumericVector record_counts(const tolp_internal::RecordCounts& records, Shape shape) {
  const auto count = [](uint64_t n) { return static_cast<double>(n); };
  // The positional shape returns four counts and the full shape six. too_long is placed before
  // too_many_n, so callers that handle both shapes should read by name: too_many_n is the fourth
  // value in one and the fifth in the other.
  if (shape == Shape::positional)
    return Rcpp::NumericVector::create(
        Named("input") = count(records.input), Named("output") = count(records.output),
        Named("too_short") = count(records.too_short),
        Named("too_many_n") = count(records.too_many_n));
  return Rcpp::NumericVector::create(
      Named("input") = count(records.input), Named("output") = count(records.output),
      Named("too_short") = count(records.too_short), Named("too_long") = count(records.too_long),
      Named("too_many_n") = count(records.too_many_n),
      Named("low_complexity") = count(records.low_complexity));
}

Rcpp::List preprocess_list(const tolp_internal::PreprocessResult& result, Shape shape) {
  // The elements both routines share. `shape` goes only to the parts whose layout depends on it;
  // `adapters` is the same in both.
  return Rcpp::List::create(Named("paired") = result.paired,
                            Named("records") = record_counts(result.records, shape),
                            Named("mates") = mates_list(result, shape),
                            Named("trimming") = trimming_list(result, shape),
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
    // Settings without an argument in this routine, such as the UMI, front and tail trimming,
    // max_length and low_complexity, keep the defaults of PreprocessSettings.
    tolp_internal::PreprocessSettings settings;
    // Rcpp::as converts at once, so a bad setting stops the routine before any reads are
    // processed.
    settings.adapter = Rcpp::as<std::vector<std::string>>(adapterSEXP);
    settings.error_rate = Rcpp::as<double>(errorRateSEXP);
    settings.min_overlap = Rcpp::as<int>(minOverlapSEXP);
    settings.quality_cutoff = Rcpp::as<int>(cutoffSEXP);
    settings.quality_cutoff_5 = Rcpp::as<int>(cutoff5SEXP);
    settings.min_length = Rcpp::as<int>(minLengthSEXP);
    // Read as a double, unlike the integer limits around it, so a fraction or Inf survives the
    // conversion.
    settings.max_n = Rcpp::as<double>(maxNSEXP);
    settings.poly_g = Rcpp::as<bool>(polyGSEXP);
    input_parameter<int>::type threads(threadsSEXP);
    // Without sequences only the mates' overlap trims adapters, and the
    // adapter search compares by substitutions, as this routine always has.
    settings.adapter_choice = tolp_internal::AdapterChoice::given;
    settings.indels = false;
    // Set explicitly because this routine has no argument through which a caller could ask for the
    // check.
    settings.check_pairs = false;
    // The positional shape leaves out adapter_used and adapter_cuts as well, which only the
    // settings routine appends.
    return preprocess_list(
        tolp_internal::preprocess_reads(input, output, unpaired, settings, threads),
        Shape::positional);
  });
}

SEXP _tolp_rcpp_tolp_preprocess_run(SEXP inputSEXP, SEXP outputSEXP, SEXP unpairedSEXP,
                                    SEXP settingsSEXP, SEXP threadsSEXP) {
  return call_guarded([&]() -> SEXP {
    input_parameter<const std::vector<std::string>&>::type input(inputSEXP);
    input_parameter<const std::vector<std::string>&>::type output(outputSEXP);
    input_parameter<const std::vector<std::string>&>::type unpaired(unpairedSEXP);
    const Rcpp::List given(settingsSEXP);
    // Settings are looked up by name, so their order in the list does not matter and names not
    // asked for are ignored. There are no defaults here: each name asked for below must be
    // present.
    const auto field = [&given](const char* name) -> SEXP {
      // Checking first gives an ArgumentError that names the missing setting, so the R condition
      // carries tolp_argument_error. Rcpp's own lookup failure would lack that class.
      if (!given.containsElementNamed(name))
        throw tolp_internal::ArgumentError(std::string("preprocess settings lack ") + name);
      // The element still belongs to the settings list, which `given` keeps alive, so it needs no
      // protection of its own.
      return given[name];
    };
    tolp_internal::PreprocessSettings settings;
    const std::string choice = Rcpp::as<std::string>(field("adapter_choice"));
    // The comparison is exact and case-sensitive: "Detect" is refused like any unknown word.
    if (choice == "detect")
      settings.adapter_choice = tolp_internal::AdapterChoice::detect;
    else if (choice == "given")
      settings.adapter_choice = tolp_internal::AdapterChoice::given;
    else if (choice == "off")
      settings.adapter_choice = tolp_internal::AdapterChoice::off;
    else
      throw tolp_internal::ArgumentError("adapter_choice must be \"detect\", \"given\" or \"off\"");
    // Fields are read one after another, so the first missing or unconvertible one ends the
    // routine before preprocess_reads is reached.
    settings.adapter = Rcpp::as<std::vector<std::string>>(field("adapter"));
    settings.error_rate = Rcpp::as<double>(field("error_rate"));
    settings.min_overlap = Rcpp::as<int>(field("min_overlap"));
    settings.indels = Rcpp::as<bool>(field("indels"));
    settings.quality_cutoff = Rcpp::as<int>(field("quality_cutoff"));
    settings.quality_cutoff_5 = Rcpp::as<int>(field("quality_cutoff_5"));
    settings.min_length = Rcpp::as<int>(field("min_length"));
    settings.max_n = Rcpp::as<double>(field("max_n"));
    settings.poly_g = Rcpp::as<bool>(field("poly_g"));
    settings.check_pairs = Rcpp::as<bool>(field("check_pairs"));
    // The source arrives as a name, and umi_source_named turns it into the engine's value.
    settings.umi.from =
        tolp_internal::umi_source_named(Rcpp::as<std::string>(field("umi_from")));
    settings.umi.length = Rcpp::as<int>(field("umi_length"));
    settings.umi.skip = Rcpp::as<int>(field("umi_skip"));
    settings.umi.index = Rcpp::as<std::string>(field("umi_index"));
    // Both trims are read as integer vectors of whatever length was given; no length is checked
    // here.
    settings.trim_front = Rcpp::as<std::vector<int>>(field("trim_front"));
    settings.trim_tail = Rcpp::as<std::vector<int>>(field("trim_tail"));
    // A double like max_n, so Inf can be passed as well as a whole number.
    settings.max_length = Rcpp::as<double>(field("max_length"));
    settings.low_complexity = Rcpp::as<double>(field("low_complexity"));
    input_parameter<int>::type threads(threadsSEXP);
    // The result is kept in a local because three list builders read it after the run.
    const tolp_internal::PreprocessResult result =
        tolp_internal::preprocess_reads(input, output, unpaired, settings, threads);
    Rcpp::List list = preprocess_list(result, Shape::full);
    // Appended after the shared elements, so the list ends with adapters, adapter_used,
    // adapter_cuts.
    list["adapter_used"] = adapter_used_list(result);
    list["adapter_cuts"] = adapter_cuts_list(result);
    return list;
  });
}

}  // extern "C"
