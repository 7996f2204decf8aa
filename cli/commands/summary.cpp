// tolp summary IN [IN2]: the quality-control tables of one file or a pair,
// as TSV with one figure per line (end, table, key, name, value), the same
// rows as as.data.frame() of the R summary, or as one JSON object; --detail
// adds the tables of tolp_summary(detail = TRUE) to either.
#include <iostream>
#include <memory>
#include <optional>

#include "commands.h"
#include "multiqc_summary.h"
#include "ops/summary.h"
#include "ops/detailed_summary.h"
#include "ops/summary_detail.h"
#include "pair_check.h"
#include "paths.h"
#include "printed_output.h"
#include "run_options.h"
#include "summary_detail_tsv.h"
#include "summary_json.h"
#include "tsv.h"

namespace tolp_cli {

namespace {

struct SummaryArguments {
  std::vector<std::string> input;
  bool phred64 = false;
  int min_overlap = 10;
  double max_mismatch_rate = 0.1;
  // 0 means no limit.
  unsigned long long max_reads = 0;
  std::string format = "tsv";
  bool check_pairs = true;
  bool detail = false;  // also the detail pass, with its sequence figures
  std::string multiqc;  // FOLDER_OR_STEM, empty: no MultiQC files
  bool interleaved = false;
  RunOptions run;
};

// Collects the five-column rows of the TSV output. Rows are printed in the order they were added,
// so the order of the calls in add_end and in the callback is the order of the output.
class Rows {
 public:
  void add(const std::string& end, const std::string& table, const std::string& key,
           const std::string& name, const std::string& value) {
    rows_.push_back({end, table, key, name, value});
  }
  // One row per pair, with the first number as key and the second as value: {150, 2000} becomes
  // key 150, name "count", value 2000.
  void add_counts(const std::string& end, const std::string& table,
                  const tolp_internal::CountRows& counts) {
    for (const auto& row : counts)
      add(end, table, std::to_string(row.first), "count", std::to_string(row.second));
  }
  const std::vector<TsvRow>& rows() const { return rows_; }

 private:
  std::vector<TsvRow> rows_;
};

// Flattens the tables of one mate into rows, one figure per line, with `end` ("R1" or "R2") in the
// first column of each.
void add_end(Rows& rows, const std::string& end, const tolp_internal::EndTables& tables) {
  const tolp_internal::BasicStats& stats = tables.basic_stats;
  // Name and formatted value, in the order they are printed. These figures describe the whole end,
  // so their rows carry "NA" as key.
  const std::pair<const char*, std::string> basic[] = {
      {"total_sequences", tsv_number(stats.total_sequences)},
      {"total_bases", tsv_number(stats.total_bases)},
      {"seq_len_min", tsv_number(stats.seq_len_min)},
      {"seq_len_mean", tsv_number(stats.seq_len_mean)},
      {"seq_len_max", tsv_number(stats.seq_len_max)},
      {"gc_percent", tsv_number(stats.gc_percent)}};
  for (const auto& entry : basic) rows.add(end, "basic_stats", "NA", entry.first, entry.second);
  // Rows of grouped positions (long reads) also give their last position.
  const bool spans = tolp_internal::spans_positions(tables.per_base_quality);
  // Each position gives two rows, or three when positions are grouped: a group from 10 to 14 has
  // key 10 and a position_end row with value 14.
  for (const auto& row : tables.per_base_quality) {
    const std::string position = std::to_string(row.position);
    rows.add(end, "per_base_quality", position, "mean_q", tsv_number(row.mean_q));
    rows.add(end, "per_base_quality", position, "n", std::to_string(row.n));
    // Decided once for the whole table, so either every position has a position_end row or none
    // has.
    if (spans)
      rows.add(end, "per_base_quality", position, "position_end", std::to_string(row.position_end));
  }
  for (const auto& row : tables.per_base_content) {
    const std::string position = std::to_string(row.position);
    // A string, because adding a plain char to the literal "count_" would move the pointer instead
    // of appending the letter. Base A gives the names count_A and fraction_A.
    const std::string base(1, row.base);
    rows.add(end, "per_base_content", position, "count_" + base, std::to_string(row.count));
    rows.add(end, "per_base_content", position, "fraction_" + base, tsv_number(row.fraction));
  }
  rows.add_counts(end, "length_distribution", tables.length_distribution);
  rows.add_counts(end, "avg_read_quality", tables.avg_read_quality);
}

}  // namespace

void add_summary_command(CLI::App& app) {
  // Holds the defaults that capture_default_str shows in the help, so they are set before the
  // options are added. The callback shares ownership, as it runs after this function has returned.
  auto args = std::make_shared<SummaryArguments>();
  CLI::App* command = app.add_subcommand(
      "summary", "Quality-control tables of one file or a pair, as TSV or JSON on standard output");
  command->add_option("input", args->input, "One file, or R1 and R2 (\"-\" = standard input)")
      ->required()
      ->expected(1, 2);
  command->add_flag("--phred64", args->phred64, "Qualities are Phred+64 (default Phred+33)");
  command->add_option("--min-overlap", args->min_overlap, "Shortest mate overlap for an insert size")
      ->check(whole_number(1))
      ->capture_default_str();
  command->add_option("--max-mismatch-rate", args->max_mismatch_rate,
                      "Largest share of mismatching overlap positions")
      ->check(CLI::Range(0.0, 1.0))
      ->capture_default_str();
  command->add_option("--max-reads", args->max_reads, "Leading reads (pairs) to summarise; 0 = all")
      ->check(whole_number(0))
      ->capture_default_str();
  command->add_option("--format", args->format, "Table format: tsv, or json for one JSON object")
      ->check(CLI::IsMember({"tsv", "json"}))
      ->capture_default_str();
  command->add_flag("--detail", args->detail,
                    "Also the detail tables, counted in the same pass: quality quantiles, duplication, "
                    "over-represented sequences, adapter content, reads by mean quality, GC "
                    "content and quality per tile, measured as FastQC measures them");
  command->add_option("--multiqc", args->multiqc,
                      "Also write MultiQC files (General Statistics, line graphs): into this "
                      "folder, named after the input, or as STEM_<section>_mqc.json for sample "
                      "STEM");
  add_pair_check_option(*command, args->check_pairs);
  add_interleaved_option(*command, args->interleaved);
  add_thread_option(*command, args->run);
  command->callback([args] {
    name_for_both_mates(args->input, args->interleaved, "input");
    // Worked out before the counting, so that a target that cannot be used ends the command before
    // the reads are gone through. Left empty, no MultiQC files are written.
    std::optional<MultiqcTarget> multiqc;
    if (!args->multiqc.empty()) multiqc = multiqc_target(args->multiqc, args->input);
    // These paths are what gets read; the JSON output is given args->input instead.
    const auto input = input_paths(args->input, args->interleaved);
    apply_format_options(args->run);
    // With --detail, the summary and its detail come from one pass.
    tolp_internal::DetailedSummary counted;
    // Both calls take the same settings and differ only in whether the detail is counted too. The
    // engine's flag has the opposite sense of --phred64, hence the negation.
    if (args->detail)
      counted = run_tolp_detailed_summary(input, !args->phred64, args->min_overlap,
                                          args->max_mismatch_rate, args->max_reads,
                                          args->run.threads, args->check_pairs);
    else
      counted.summary =
          run_tolp_summary(input, !args->phred64, args->min_overlap, args->max_mismatch_rate,
                           args->max_reads, args->run.threads, args->check_pairs);
    // Refers into `counted`, as detail_shown does, so `counted` has to live until the last table
    // is printed.
    const tolp_internal::SummaryResult& result = counted.summary;
    // Without --detail, counted.detail was never filled; the null pointer keeps its default values
    // from being shown as results.
    const tolp_internal::SummaryDetail* detail_shown = args->detail ? &counted.detail : nullptr;
    // Written before the format is chosen, so TSV and JSON runs both get the files, and a failure
    // here leaves standard output without a table.
    if (multiqc) write_multiqc_files(input, summary_multiqc_files(*multiqc, result, detail_shown));
    // JSON is written straight from the results and returns early; the rows below are built for
    // TSV only. The stream is checked once the whole object has been sent.
    if (args->format == "json") {
      print_summary_json(std::cout, args->input, result, detail_shown);
      check_printed(std::cout);
      return;
    }
    Rows rows;
    // The first end is R1 and the one after it R2; a single file gives R1 rows only.
    for (size_t i = 0; i < result.ends.size(); ++i)
      add_end(rows, i == 0 ? "R1" : "R2", result.ends[i]);
    // An insert size belongs to the pair and not to one mate, so its end is "NA"; with one input
    // the table is left out.
    if (input.size() == 2) rows.add_counts("NA", "insert_size", result.insert_size);
    // A copy, since rows() gives read-only access and the detail rows are appended after the
    // summary's.
    std::vector<TsvRow> printed = rows.rows();
    if (detail_shown != nullptr) add_detail_rows(printed, *detail_shown);
    print_tsv(std::cout, {"end", "table", "key", "name", "value"}, printed);
  });
}

}  // namespace tolp_cli
