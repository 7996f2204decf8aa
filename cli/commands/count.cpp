// tolp count IN... -b BARCODE...: the records (pairs: both mates) that
// carry each barcode anywhere in their reads (tolp_count_barcodes); prints
// the records per barcode and writes nothing.
#include <memory>

#include "commands.h"
#include "label_table.h"
#include "ops/count_barcodes.h"
#include "paths.h"
#include "run_options.h"
#include "tsv.h"

namespace tolp_cli {

namespace {

// There is no output field, because the result is a table. With max_distance at its default of 0,
// no substitution is allowed and a barcode has to match exactly.
struct CountArguments {
  std::vector<std::string> input;
  std::vector<std::string> barcodes;
  int max_distance = 0;
  bool search_reverse_complement = false;
  bool interleaved = false;
  RunOptions run;
};

}  // namespace

void add_count_command(CLI::App& app) {
  auto args = std::make_shared<CountArguments>();
  CLI::App* command = app.add_subcommand(
      "count", "Count the records that carry each barcode anywhere in their reads; prints the "
               "records per barcode (NO_MATCH, MULTI_MATCH) and writes no reads");
  command->add_option("input", args->input, "Input files, mates in step (\"-\" = standard input)")
      ->required();
  command->add_option("-b,--barcode", args->barcodes,
                      "Barcodes, matched byte for byte and case-sensitively; repeat or list "
                      "several")
      ->required();
  command->add_option("--max-distance", args->max_distance, "Substitutions allowed")
      ->capture_default_str();
  command->add_flag("--search-reverse-complement", args->search_reverse_complement,
                    "A read holding a barcode's reverse complement counts for it too");
  add_interleaved_option(*command, args->interleaved);
  // The callback reads nothing but the thread count from args->run, so the thread option is
  // registered alone instead of the full run options.
  add_thread_option(*command, args->run);
  command->callback([args] {
    // Has to come before input_paths, which works on the list as this call leaves it.
    name_for_both_mates(args->input, args->interleaved, "input");
    const tolp_internal::LabelCounts counts =
        tolp_internal::count_barcodes(input_paths(args->input, args->interleaved), args->barcodes,
                                      args->max_distance, args->search_reverse_complement,
                                      args->run.threads);
    // The argument says whether reads occupy standard output. This command writes no reads, so it
    // is a plain false, and there are no written files to take back if printing fails.
    print_label_counts(table_stream(false), "barcode", counts);
  });
}

}  // namespace tolp_cli
