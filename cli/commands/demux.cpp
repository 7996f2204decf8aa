// tolp demux IN... -o TEMPLATE... -b BARCODE...: each record to the files
// of the barcode at the start of its first read; prints records per label.
#include <memory>

#include "commands.h"
#include "engine/side_files.h"
#include "ops/demux.h"
#include "pair_check.h"
#include "paths.h"
#include "run_options.h"
#include "tsv.h"

namespace tolp_cli {

namespace {

// The output entries are file name templates, not paths: each one stands for as many files as
// there are labels. Mates are checked unless the pair check option changes that.
struct DemuxArguments {
  std::vector<std::string> input;
  std::vector<std::string> output;
  std::vector<std::string> barcodes;
  int max_distance = 0;
  bool check_pairs = true;
  bool interleaved = false;
  RunOptions run;
};

}  // namespace

void add_demux_command(CLI::App& app) {
  auto args = std::make_shared<DemuxArguments>();
  CLI::App* command = app.add_subcommand(
      "demux", "Split reads by the barcode at the start of the first read; prints records per "
               "label");
  command->add_option("input", args->input, "Input files, mates in step (\"-\" = standard input)")
      ->required();
  command->add_option("-o,--output", args->output,
                      "One file name template per input; {barcode} becomes the label "
                      "(a barcode, NO_MATCH or MULTI_MATCH)")
      ->required();
  command->add_option("-b,--barcode", args->barcodes,
                      "Distinct barcodes of upper-case IUPAC letters (ACGTURYSWKMBDHVN); "
                      "repeat or list several")
      ->required();
  command->add_option("--max-distance", args->max_distance, "Substitutions allowed")
      ->capture_default_str();
  add_pair_check_option(*command, args->check_pairs);
  add_interleaved_option(*command, args->interleaved);
  add_run_options(*command, args->run);
  command->callback([args] {
    const RunPaths paths =
        prepare_one_per_input(args->input, args->output, "--output", args->run, false,
                              args->interleaved);
    // The templates and barcodes are judged before demux starts, so a bad argument ends the
    // command without any reads being split.
    check_arguments([&] {
      tolp_internal::check_demux_arguments(paths.input, paths.output, args->barcodes,
                                           args->max_distance);
    });
    // The counts carry no names. They are matched to labels by position alone, so the list built
    // below has to follow the same order.
    const std::vector<uint64_t> records = tolp_internal::demux(
        paths.input, paths.output, args->barcodes, args->max_distance, args->run.threads,
        args->check_pairs);
    // Barcodes in the order given, then the two special labels. With barcodes ACGT and TTAG,
    // records[0] and records[1] are theirs, records[2] is NO_MATCH and records[3] is MULTI_MATCH.
    std::vector<std::string> labels = args->barcodes;
    labels.push_back("NO_MATCH");
    labels.push_back("MULTI_MATCH");
    std::vector<TsvRow> rows;
    // Stops at the end of the shorter list, so neither index can run past its vector.
    for (size_t i = 0; i < records.size() && i < labels.size(); ++i)
      rows.push_back({labels[i], std::to_string(records[i])});
    // The counts are part of the call: when they cannot be printed, the
    // files it wrote go too.
    std::vector<std::string> written;
    // Flattens the lists, one per label, into the single list the guard takes. The names are
    // worked out from the templates again, as paths.output does not hold the final file names.
    for (const auto& label_paths : tolp_internal::demux_output_paths(paths.output, args->barcodes))
      written.insert(written.end(), label_paths.begin(), label_paths.end());
    tolp_internal::CommittedOutputs committed(written);
    print_tsv(table_stream(false), {"label", "records"}, rows);
    // Only reached when the table was printed. An exception before this point leaves the guard in
    // force.
    committed.keep();
  });
}

}  // namespace tolp_cli
