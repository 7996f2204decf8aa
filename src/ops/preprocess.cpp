#include "ops/preprocess.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "core/options.h"
#include "engine/run.h"
#include "ops/per_thread.h"
#include "ops/preprocess_adapter.h"
#include "ops/input_routes.h"
#include "ops/preprocess_records.h"

namespace tolp_internal {

namespace {

// The highest score a Phred+33 byte can carry ('~').
constexpr int kMaxQuality = 93;

bool is_adapter_base(char c) {
  const char u = static_cast<char>(c & 0xDF);
  return u == 'A' || u == 'C' || u == 'G' || u == 'T' || u == 'N';
}

void check_adapters(const std::vector<std::string>& adapter, bool paired) {
  if (adapter.size() > 2)
    throw std::runtime_error("adapter must be a character vector of length 0, 1 or 2");
  if (adapter.size() == 2 && !paired)
    throw std::runtime_error("adapter must be a single sequence for single-end input");
  for (const std::string& sequence : adapter) {
    if (sequence.empty()) throw std::runtime_error("adapter must not be an empty string");
    if (!std::all_of(sequence.begin(), sequence.end(), is_adapter_base))
      throw std::runtime_error("adapter must contain only A, C, G, T and N: " + sequence);
  }
}

void check_cutoff(int cutoff, const char* name) {
  if (cutoff < 0 || cutoff > kMaxQuality)
    throw std::runtime_error(std::string(name) + " must be between 0 and 93");
}

}  // namespace

void check_preprocess_arguments(const std::vector<std::string>& input,
                                const std::vector<std::string>& output,
                                const std::vector<std::string>& unpaired,
                                const PreprocessSettings& settings) {
  if (input.empty() || input.size() > 2)
    throw std::runtime_error("input must be a character vector of length 1 or 2");
  if (output.size() != input.size())
    throw std::runtime_error("output must have the same length as input");
  const bool paired = input.size() == 2;
  if (!unpaired.empty() && unpaired.size() != 2)
    throw std::runtime_error("unpaired must be a character vector of length 0 or 2");
  if (!unpaired.empty() && !paired)
    throw std::runtime_error("unpaired is only for paired input");
  check_adapters(settings.adapter, paired);
  // Written so that NaN fails too.
  if (!(settings.error_rate >= 0 && settings.error_rate < 1))
    throw std::runtime_error("error_rate must be >= 0 and < 1");
  if (settings.min_overlap < 1) throw std::runtime_error("min_overlap must be >= 1");
  check_cutoff(settings.quality_cutoff, "quality_cutoff");
  check_cutoff(settings.quality_cutoff_5, "quality_cutoff_5");
  if (settings.min_length < 0) throw std::runtime_error("min_length must be >= 0");
  if (!(settings.max_n >= 0)) throw std::runtime_error("max_n must be >= 0");
}

PreprocessResult preprocess_reads(const std::vector<std::string>& input,
                                  const std::vector<std::string>& output,
                                  const std::vector<std::string>& unpaired,
                                  const PreprocessSettings& settings, int threads) {
  check_preprocess_arguments(input, output, unpaired, settings);
  const size_t n_mates = input.size();
  std::vector<std::unique_ptr<AdapterSearch>> searches;
  for (const std::string& sequence : settings.adapter)
    searches.push_back(
        std::make_unique<AdapterSearch>(sequence, settings.error_rate, settings.min_overlap));
  RecordSettings record;
  for (size_t m = 0; m < n_mates; ++m) {
    TrimSettings mate;
    mate.poly_g = settings.poly_g;
    mate.quality_cutoff_5 = settings.quality_cutoff_5;
    mate.quality_cutoff_3 = settings.quality_cutoff;
    if (!searches.empty()) mate.adapter = searches[std::min(m, searches.size() - 1)].get();
    record.mates.push_back(mate);
  }
  record.filters.min_length = settings.min_length;
  record.filters.max_n = settings.max_n;
  record.output = output;
  record.unpaired = unpaired;

  PerThread<PreprocessCounts> counts(threads > 1);
  BlockKernel kernel = [&record, &counts](const KernelRange& range) {
    const size_t mates = range.inputs();
    std::vector<uint32_t> output_ids_of, unpaired_ids_of;
    output_ids(range.routes, record.output, output_ids_of);
    output_ids(range.routes, record.unpaired, unpaired_ids_of);
    PreprocessCounts& local = counts.local();
    tolp::Read* reads[2] = {nullptr, nullptr};
    for (size_t j = range.from; j < range.to; ++j) {
      for (size_t m = 0; m < mates && m < 2; ++m) reads[m] = &range.read(m, j);
      const RecordDestinations destinations = preprocess_record(reads, mates, record, local);
      for (size_t m = 0; m < mates && m < 2; ++m) {
        if (destinations.mate[m] == Destination::output)
          range.routes.route(output_ids_of[m], m, j);
        else if (destinations.mate[m] == Destination::unpaired)
          range.routes.route(unpaired_ids_of[m], m, j);
      }
    }
  };
  std::vector<NamedOutput> outputs = named_outputs("output", output);
  for (const NamedOutput& path : named_outputs("unpaired", unpaired)) outputs.push_back(path);
  tolp_internal::run_operation(input, outputs, kernel, std::max(1, threads),
                        config_from_options(false, 0));

  PreprocessCounts total;
  counts.for_each([&total](const PreprocessCounts& part) { total.add(part); });
  PreprocessResult result;
  result.paired = n_mates == 2;
  result.records = total.records;
  for (size_t m = 0; m < n_mates; ++m) {
    result.mates.push_back(total.mates[m]);
    result.adapters.push_back(total.tails[m].most_common(kReportedTails));
  }
  return result;
}

}  // namespace tolp_internal
