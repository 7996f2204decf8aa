/*
 * Validates a preprocessing request, settles the adapter of each mate, and runs a kernel over the
 * records that trims, filters and routes them. The settings are first folded into one
 * RecordSettings, which the kernel only reads; the counts go to per-thread elements, so concurrent
 * calls share no counter. After the run these elements are added up into the result. Order
 * matters: the checks come before sampling, sampling before the searches are built, and the run
 * before the counts are combined.
 */
#include "ops/preprocess.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <unistd.h>

#include <tbb/task_arena.h>

#include "core/errors.h"
#include "core/options.h"
#include "core/path_format.h"
#include "engine/run.h"
#include "engine/run_inputs.h"
#include "ops/adapter_detection.h"
#include "ops/input_routes.h"
#include "ops/mate_check.h"
#include "ops/per_thread.h"
#include "ops/preprocess_adapter.h"
#include "ops/preprocess_records.h"
#include "ops/read_sample.h"

namespace tolp_internal {

namespace {

// The highest score a Phred+33 byte can carry ('~').
constexpr int kMaxQuality = 93;

bool path_exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Clearing bit 5 folds lower case onto upper case: 'a' (0x61) becomes 'A' (0x41).
bool is_adapter_base(char c) {
  const char u = static_cast<char>(c & 0xDF);
  return u == 'A' || u == 'C' || u == 'G' || u == 'T' || u == 'N';
}

// An empty vector passes: with the choice "given" it means that no adapter is searched for.
void check_adapters(const std::vector<std::string>& adapter, bool paired) {
  if (adapter.size() > 2)
    throw ArgumentError("adapter must be a character vector of length 0, 1 or 2");
  if (adapter.size() == 2 && !paired)
    throw ArgumentError("adapter must be a single sequence for single-end input");
  for (const std::string& sequence : adapter) {
    if (sequence.empty()) throw ArgumentError("adapter must not be an empty string");
    if (!std::all_of(sequence.begin(), sequence.end(), is_adapter_base))
      throw ArgumentError("adapter must contain only A, C, G, T and N: " + sequence);
  }
}

// Each mate's adapter: as given, detected from the first reads, or none.
std::vector<AdapterUsed> choose_adapters(const std::vector<std::string>& input,
                                         const PreprocessSettings& settings, int threads) {
  // One entry per mate, in input order; the sequence stays empty where there is nothing to trim,
  // which preprocess_reads uses as its test.
  std::vector<AdapterUsed> used(input.size());
  if (settings.adapter_choice == AdapterChoice::off) {
    for (AdapterUsed& mate : used) mate.source = "off";
    return used;
  }
  if (settings.adapter_choice == AdapterChoice::given) {
    for (size_t m = 0; m < used.size(); ++m) {
      if (settings.adapter.empty()) {
        used[m].source = "none";
        continue;
      }
      // A single adapter serves both mates: with one sequence, mate 1 takes index min(1, 0) = 0.
      // The empty check above keeps size() - 1 from wrapping around.
      used[m].sequence = settings.adapter[std::min(m, settings.adapter.size() - 1)];
      used[m].source = "given";
      used[m].name = known_adapter_name(used[m].sequence);
    }
    return used;
  }
  const ReadSample sample = read_sample(input, kDetectionRecords);
  // Detection runs parts of itself on oneTBB's threads: no more than the
  // run may use.
  std::vector<DetectedAdapter> detected;
  tbb::task_arena arena(std::max(1, capped_thread_count(threads)));
  arena.execute([&] { detected = detect_adapters(sample); });
  for (size_t m = 0; m < used.size(); ++m) {
    // Set before the test for a detected adapter, so that a mate reported as "none" still tells
    // how many reads were looked at.
    used[m].sampled = sample.mates.empty() ? 0 : sample.mates[m].size();
    if (m >= detected.size() || detected[m].sequence.empty()) {
      used[m].source = "none";
      continue;
    }
    used[m].sequence = detected[m].sequence;
    used[m].source = detected[m].method;
    used[m].name = detected[m].known_name;
    used[m].reads = detected[m].reads;
  }
  return used;
}

void check_cutoff(int cutoff, const char* name) {
  if (cutoff < 0 || cutoff > kMaxQuality)
    throw ArgumentError(std::string(name) + " must be between 0 and 93");
}

// One count for every mate, or R1's and R2's of a pair.
void check_per_mate(const std::vector<int>& counts, const char* name, bool paired) {
  if (counts.empty() || counts.size() > 2 || (counts.size() == 2 && !paired))
    throw ArgumentError(std::string(name) +
                             " must be one number, or two for pairs (R1's and R2's)");
  for (const int count : counts)
    if (count < 0) throw ArgumentError(std::string(name) + " must be >= 0");
}

// A single count holds for both mates. The vector must not be empty, which check_per_mate has
// ensured by the time this is called.
size_t per_mate(const std::vector<int>& counts, size_t mate) {
  return static_cast<size_t>(counts[std::min(mate, counts.size() - 1)]);
}

void check_filters(const PreprocessSettings& settings) {
  if (settings.min_length < 0) throw ArgumentError("min_length must be >= 0");
  // The negated comparison also rejects NaN, for which every ordered comparison is false.
  if (!(settings.max_n >= 0)) throw ArgumentError("max_n must be >= 0");
  const double max_length = settings.max_length;
  // Infinity means no upper limit and is exempt from the whole-number test; 2.5 fails it, as trunc
  // gives 2, and NaN already fails the first comparison.
  if (!(max_length >= 1) || (std::isfinite(max_length) && max_length != std::trunc(max_length)))
    throw ArgumentError("max_length must be Inf or a whole number >= 1");
  if (max_length < settings.min_length)
    throw ArgumentError("max_length must be >= min_length");
  if (!(settings.low_complexity >= 0 && settings.low_complexity <= 1))
    throw ArgumentError("low_complexity must be between 0 and 1");
}

// The inputs the run reads in step: the mates, then the index reads a UMI
// is read from.
std::vector<std::string> run_inputs(const std::vector<std::string>& input,
                                    const UmiSettings& umi) {
  // The mates must stay in front: the kernel finds the index read at the position just after them.
  std::vector<std::string> inputs = input;
  if (umi.from == UmiSource::index) inputs.push_back(umi.index);
  return inputs;
}

}  // namespace

// Throws ArgumentError at the first rule broken. Later code relies on these rules without testing
// again: one or two inputs, an output for each, and non-empty per-mate counts.
void check_preprocess_arguments(const std::vector<std::string>& input,
                                const std::vector<std::string>& output,
                                const std::vector<std::string>& unpaired,
                                const PreprocessSettings& settings) {
  if (input.empty() || input.size() > 2)
    throw ArgumentError("input must be a character vector of length 1 or 2");
  require_qualities(input, "preprocessing");
  if (output.size() != input.size())
    throw ArgumentError("output must have the same length as input");
  const bool paired = input.size() == 2;
  if (!unpaired.empty() && unpaired.size() != 2)
    throw ArgumentError("unpaired must be a character vector of length 0 or 2");
  if (!unpaired.empty() && !paired)
    throw ArgumentError("unpaired is only for paired input");
  if (settings.adapter_choice != AdapterChoice::given && !settings.adapter.empty())
    throw ArgumentError("adapter sequences are only used when the adapter is given");
  // Sequences reach this point only with the choice "given"; otherwise the vector is empty and
  // passes.
  check_adapters(settings.adapter, paired);
  // A missing input is left to the run's open error.
  if (settings.adapter_choice == AdapterChoice::detect)
    for (const std::string& path : input)
      if (!can_read_twice(path) && path_exists(path))
        throw ArgumentError("adapter detection reads the first reads twice, which a stream (" +
                                 path + ") cannot give: give the adapter, or turn adapter "
                                 "trimming off");
  // Written so that NaN fails too.
  if (!(settings.error_rate >= 0 && settings.error_rate < 1))
    throw ArgumentError("error_rate must be >= 0 and < 1");
  if (settings.min_overlap < 1) throw ArgumentError("min_overlap must be >= 1");
  check_cutoff(settings.quality_cutoff, "quality_cutoff");
  check_cutoff(settings.quality_cutoff_5, "quality_cutoff_5");
  check_filters(settings);
  check_per_mate(settings.trim_front, "trim_front", paired);
  check_per_mate(settings.trim_tail, "trim_tail", paired);
  check_umi_settings(settings.umi, paired);
}

PreprocessResult preprocess_reads(const std::vector<std::string>& input,
                                  const std::vector<std::string>& output,
                                  const std::vector<std::string>& unpaired,
                                  const PreprocessSettings& settings, int threads) {
  check_preprocess_arguments(input, output, unpaired, settings);
  const size_t n_mates = input.size();
  std::vector<AdapterUsed> used = choose_adapters(input, settings, threads);
  // Owns the searches that the mates' settings point to, so it has to outlive the run. An element
  // stays null when its mate has no adapter.
  std::vector<std::unique_ptr<AdapterSearch>> searches(n_mates);
  RecordSettings record;
  // Depends on the choice, not on an adapter being found: it stays on when detection ends with
  // "none".
  record.read_through = settings.adapter_choice != AdapterChoice::off;
  for (size_t m = 0; m < n_mates; ++m) {
    TrimSettings mate;
    mate.poly_g = settings.poly_g;
    mate.quality_cutoff_5 = settings.quality_cutoff_5;
    mate.quality_cutoff_3 = settings.quality_cutoff;
    mate.umi_bases = umi_bases_of_mate(settings.umi, m);
    mate.trim_front = per_mate(settings.trim_front, m);
    mate.trim_tail = per_mate(settings.trim_tail, m);
    if (!used[m].sequence.empty()) {
      searches[m] = std::make_unique<AdapterSearch>(used[m].sequence, settings.error_rate,
                                                    settings.min_overlap, settings.indels);
      mate.adapter = searches[m].get();
    }
    record.mates.push_back(mate);
  }
  record.umi = settings.umi;
  record.filters.min_length = settings.min_length;
  record.filters.max_n = settings.max_n;
  record.filters.max_length = settings.max_length;
  record.filters.low_complexity = settings.low_complexity;
  record.output = output;
  record.unpaired = unpaired;

  // With one thread a single element is used, and the kernel is then run serially.
  PerThread<PreprocessCounts> counts(threads > 1);
  // The index reads, when read, are the input after the mates.
  const bool index_read = settings.umi.from == UmiSource::index;
  // Captures the settings and counts by reference; both are locals of this function and must live
  // until the run returns.
  BlockKernel kernel = [&record, &counts, n_mates, index_read](const KernelRange& range) {
    const size_t mates = std::min<size_t>(n_mates, 2);
    std::vector<uint32_t> output_ids_of, unpaired_ids_of;
    // Looked up once per range rather than per record; the ids are indexed by mate, like the paths
    // they come from.
    output_ids(range.routes, record.output, output_ids_of);
    output_ids(range.routes, record.unpaired, unpaired_ids_of);
    PreprocessCounts& local = counts.local();
    // Reused for every record of the range; for single-end input the second pointer stays null.
    tolp::Read* reads[2] = {nullptr, nullptr};
    for (size_t j = range.from; j < range.to; ++j) {
      for (size_t m = 0; m < mates; ++m) reads[m] = &range.read(m, j);
      // Mates take inputs 0 to mates - 1, so for a pair the index read is input 2. Without index
      // reads the pointer is null.
      const tolp::Read* index = index_read ? &range.read(mates, j) : nullptr;
      const RecordDestinations destinations =
          preprocess_record(reads, mates, record, local, index);
      // Mates are routed one by one, so the two of a pair may part ways. A mate whose destination
      // is neither output nor unpaired gets no route.
      for (size_t m = 0; m < mates; ++m) {
        if (destinations.mate[m] == Destination::output)
          range.routes.route(output_ids_of[m], m, j);
        else if (destinations.mate[m] == Destination::unpaired)
          range.routes.route(unpaired_ids_of[m], m, j);
      }
    }
  };
  // The unpaired paths, if there are any, follow the main outputs in one list for the engine.
  std::vector<NamedOutput> outputs = named_outputs("output", output);
  for (const NamedOutput& path : named_outputs("unpaired", unpaired)) outputs.push_back(path);
  const QualitiesNeeded needs_qualities("preprocessing");
  // The thread count is raised to at least 1, so zero or a negative number gives a serial run, in
  // line with the choice made for counts.
  run_operation_on_mates(run_inputs(input, settings.umi), outputs, kernel,
                         std::max(1, threads), config_from_options(false, 0),
                         settings.check_pairs);

  // Only now are the elements read, as no kernel is adding to them any more.
  PreprocessCounts total;
  counts.for_each([&total](const PreprocessCounts& part) { total.add(part); });
  PreprocessResult result;
  result.paired = n_mates == 2;
  // Moved only here, because the loop that builds the searches still reads the sequences.
  result.adapters_used = std::move(used);
  result.records = total.records;
  for (size_t m = 0; m < n_mates; ++m) {
    result.mates.push_back(total.mates[m]);
    result.adapters.push_back(total.tails[m].most_common(kReportedTails));
  }
  return result;
}

}  // namespace tolp_internal
