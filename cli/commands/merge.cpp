// tolp merge R1 R2 -o MERGED [--unmerged U1 U2]: each pair whose mates
// overlap becomes one read (tolp_merge_pairs); prints what it counted.
#include <memory>

#include "commands.h"
#include "engine/side_files.h"
#include "ops/merge_pairs.h"
#include "pair_check.h"
#include "paths.h"
#include "run_options.h"
#include "stdout_relay.h"
#include "tsv.h"

namespace tolp_cli {

namespace {

// The two no_ flags for flanks and reverse complement are stored as typed and turned round at the
// call. The merged output is a single string, so it is wrapped in a list of one wherever a helper
// takes lists.
struct MergeArguments {
  std::vector<std::string> input;
  std::string merged;
  std::vector<std::string> unmerged;
  int min_overlap = 10;
  double max_mismatch_rate = 0.1;
  std::string consensus_mode = "max";
  bool no_flanks = false;
  bool no_reverse_complement_r2 = false;
  bool check_pairs = true;
  bool interleaved = false;
  RunOptions run;
};

// Each row is a name and a value, to match the header the callback prints. Counts and means share
// one column, so all go through tsv_number.
std::vector<TsvRow> summary_rows(const tolp_internal::MergeSummary& summary) {
  return {{"merged_reads", tsv_number(summary.merged_reads)},
          {"unmerged_reads", tsv_number(summary.unmerged_reads)},
          {"mean_insert_size", tsv_number(summary.mean_insert_size)},
          {"sd_insert_size", tsv_number(summary.sd_insert_size)},
          {"mean_overlap", tsv_number(summary.mean_overlap)},
          {"mean_mismatch_rate", tsv_number(summary.mean_mismatch_rate)}};
}

}  // namespace

void add_merge_command(CLI::App& app) {
  auto args = std::make_shared<MergeArguments>();
  CLI::App* command = app.add_subcommand(
      "merge", "Merge read pairs whose mates overlap into one read; prints the counts");
  // One or two paths are accepted because the right number depends on --interleaved. The parser
  // cannot tie the two together, so the callback settles it.
  command->add_option("input", args->input,
                      "R1 and R2, or one file holding both with --interleaved (\"-\" = standard "
                      "input)")
      ->required()
      ->expected(1, 2);
  command->add_option("-o,--output", args->merged, "The merged reads (\"-\" = standard output)")
      ->required();
  command->add_option("--unmerged", args->unmerged,
                      "Where R1 and R2 of the pairs that did not merge go, unchanged (\"- -\" = "
                      "standard output, interleaved; one path with --interleaved)")
      ->expected(1, 2);
  command->add_option("--min-overlap", args->min_overlap, "Shortest overlap accepted, at least 1")
      ->capture_default_str();
  command->add_option("--max-mismatch-rate", args->max_mismatch_rate,
                      "Largest share of mismatching overlap positions, 0 to 1")
      ->capture_default_str();
  // A transform, not a check: the value typed is replaced by its spelling in the list, so "MAX" is
  // accepted and reaches the merge as "max".
  command->add_option("--consensus-mode", args->consensus_mode,
                      "Bases of the overlap: max (the better quality's), mean (mean quality), "
                      "r1 or r2 (that mate's)")
      ->transform(CLI::IsMember({"max", "mean", "r1", "r2"}, CLI::ignore_case))
      ->capture_default_str();
  command->add_flag("--no-flanks", args->no_flanks,
                    "Keep only the overlapping bases, not the whole fragment");
  command->add_flag("--no-reverse-complement-r2", args->no_reverse_complement_r2,
                    "R2 is on R1's strand already: search it as it is");
  add_pair_check_option(*command, args->check_pairs);
  add_interleaved_option(*command, args->interleaved);
  add_run_options(*command, args->run);
  command->callback([args] {
    // Both calls have to come before the size tests below. After them an interleaved path counts
    // for two mates, so the same test for 2 fits both ways of giving a pair.
    name_for_both_mates(args->input, args->interleaved, "input");
    name_for_both_mates(args->unmerged, args->interleaved, "--unmerged");
    // Without --interleaved, one path is one mate short.
    if (args->input.size() != 2)
      throw CLI::ValidationError("input: At least 2 required but received 1 (R1 and R2, or one "
                                 "file holding both with --interleaved)");
    // No path at all is fine, since the option may be left out. A single one is refused, because
    // R2 would have nowhere to go.
    if (!args->unmerged.empty() && args->unmerged.size() != 2)
      throw CLI::ValidationError("--unmerged: At least 2 required but received 1 (one path with "
                                 "--interleaved)");
    const auto input = input_paths(args->input, args->interleaved);
    // Merged reads and unmerged pairs written to the same standard output could not be told apart
    // afterwards. The test needs the names as typed, not the converted paths.
    refuse_standard_output_in_both({args->merged}, args->unmerged, "--unmerged");
    // The helper takes and returns lists, so the one path goes in as a list of one and comes out
    // with front().
    const std::string merged = output_paths({args->merged}).front();
    const std::vector<std::string> unmerged = interleaved_output_paths(args->unmerged);
    // Collects every file of the call for the guard below, so that merged and unmerged reads are
    // kept or removed together.
    std::vector<std::string> outputs{merged};
    outputs.insert(outputs.end(), unmerged.begin(), unmerged.end());
    const bool reads_on_stdout =
        has_standard_output({args->merged}) || has_standard_output(args->unmerged);
    // The merge is handed only the thread count from args->run, so the format options have to take
    // effect here, before it starts.
    apply_format_options(args->run);
    // The negations turn the no_ flags into the positive switches the merge takes: without
    // --no-flanks it gets true and keeps the whole fragment.
    const tolp_internal::MergeSummary summary = run_tolp_merge_pairs(
        input, merged, unmerged, args->min_overlap, args->max_mismatch_rate, args->consensus_mode,
        !args->no_flanks, !args->no_reverse_complement_r2, args->run.threads, args->check_pairs);
    // The counts are part of the call: when they cannot be printed, the
    // reads it wrote go too.
    tolp_internal::CommittedOutputs committed(outputs);
    print_tsv(table_stream(reads_on_stdout), {"name", "value"},
              summary_rows(summary));
    finish_relayed_reads();
    // Has to stay last: until then a failed table or relay still undoes the files.
    committed.keep();
  });
}

}  // namespace tolp_cli
