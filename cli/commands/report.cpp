// tolp report --sample NAME R1 [R2] ... -o PAGE: summarises each sample with
// the detail (duplication, over-represented sequences, adapters, GC, tiles),
// grades FastQC's modules and writes the interactive page of tolp_report():
// one self-contained HTML file.
#include <ctime>
#include <memory>
#include <sstream>
#include <utility>

#include "commands.h"
#include "engine/side_files.h"
#include "ops/detailed_summary.h"
#include "ops/qc_flags_summary.h"
#include "pair_check.h"
#include "paths.h"
#include "report_data.h"
#include "report_page.h"
#include "run_options.h"

namespace tolp_cli {

namespace {

// Each inner list of samples comes from one use of --sample, with the name first and the files
// after it. Code that wants only the files has to skip the first entry.
struct ReportArguments {
  std::vector<std::vector<std::string>> samples;  // NAME R1 [R2]
  std::string output;
  std::string title = "tolp quality report";
  bool phred64 = false;
  unsigned long long max_reads = 0;
  std::string limits;  // a FastQC limits file; empty: FastQC's defaults
  bool check_pairs = true;
  std::string template_dir;
  std::string plotly_js;
  RunOptions run;
};

// The local time as R's format(Sys.time(), "%Y-%m-%d %H:%M %Z") writes it.
std::string now_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own struct, unlike localtime, which hands out a shared static one.
  localtime_r(&now, &local);
  // Date, time and spaces take 17 characters with a four-digit year, which leaves 46 for the zone
  // name and one for the closing null.
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M %Z", &local);
  return text;
}

// Throws at the first rule broken. The count of standard inputs runs across all samples, not per
// sample, because the whole process has just one.
void check_samples(const std::vector<std::vector<std::string>>& samples) {
  int stdin_files = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    // The callback takes front() as the name and everything after it as files, so it depends on
    // each list holding at least two entries.
    if (samples[i].size() < 2 || samples[i].size() > 3) {
      throw CLI::ValidationError("--sample", "takes a name and one or two files (R1 R2)");
    }
    if (samples[i].front().empty()) throw CLI::ValidationError("--sample", "a sample needs a name");
    // Standard input can be read once, by one sample's one file.
    for (size_t f = 1; f < samples[i].size(); ++f) {
      // The count rises only for "-", as && skips the increment otherwise. The first "-" makes it
      // 1 and passes, the second makes it 2 and throws. The loop starts at 1, so a sample named
      // "-" does not count.
      if (samples[i][f] == "-" && ++stdin_files > 1)
        throw CLI::ValidationError("--sample", "standard input (\"-\") can be read only once");
    }
    // Compares with earlier samples only, which meets every pair once: the third sample is held
    // against the first and the second.
    for (size_t j = 0; j < i; ++j) {
      if (samples[j].front() == samples[i].front())
        throw CLI::ValidationError("--sample", "two samples are named " + samples[i].front());
    }
  }
}

}  // namespace

void add_report_command(CLI::App& app) {
  auto args = std::make_shared<ReportArguments>();
  CLI::App* command = app.add_subcommand(
      "report", "One self-contained interactive HTML page of the quality of several samples "
                "(tolp_report): every sample overlaid per module, FastQC's flags, a table of "
                "samples");
  command->add_option("-s,--sample", args->samples,
                      "A sample: its name, then one FASTQ file or R1 and R2; repeat per sample")
      ->required()
      ->expected(2, 3)
      ->type_name("NAME R1 [R2]");
  command->add_option("-o,--output", args->output, "The HTML page to write")->required();
  command->add_option("--title", args->title, "Title of the page")->capture_default_str();
  command->add_flag("--phred64", args->phred64, "Qualities are Phred+64 (default Phred+33)");
  command->add_option("--max-reads", args->max_reads,
                      "Leading reads (pairs) of each sample to summarise; 0 = all")
      ->check(whole_number(0))
      ->capture_default_str();
  command->add_option("--limits", args->limits,
                      "A FastQC limits file to grade the modules by (default FastQC's limits)");
  command->add_option("--report-dir", args->template_dir,
                      "Folder of the page's template (report.html, report.css, report.js); "
                      "default $TOLP_REPORT_DIR, else the one found at build time");
  command->add_option("--plotly-js", args->plotly_js,
                      "plotly.js to put in the page; default $TOLP_PLOTLY_JS, else the plotly R "
                      "package's, found at build time");
  add_pair_check_option(*command, args->check_pairs);
  add_thread_option(*command, args->run);
  command->callback([args] {
    // Samples, page assets, limits and output path are all dealt with before the first read is
    // counted, so a mistake in them shows at once.
    check_samples(args->samples);
    const ReportAssetPaths assets = find_report_assets(args->template_dir, args->plotly_js);
    // The same limits grade every sample and are written into the page data, so flags and page
    // agree.
    const tolp_internal::QcLimits limits =
        args->limits.empty() ? tolp_internal::kFastqcLimits
                             : tolp_internal::read_fastqc_limits_file(args->limits);
    std::vector<std::string> every_input;
    for (const auto& sample : args->samples)
      every_input.insert(every_input.end(), sample.begin() + 1, sample.end());
    // The page must not clash with any sample's file, so the inputs of all samples are checked
    // together. The empty list is there because this command writes no reads.
    tolp_internal::check_side_files(every_input, {}, {{args->output, "--output", 0}});
    std::vector<ReportSample> samples;
    for (const auto& given : args->samples) {
      ReportSample sample;
      sample.name = given.front();
      sample.files.assign(given.begin() + 1, given.end());
      sample.phred33 = !args->phred64;
      sample.max_reads = args->max_reads;
      // The converted paths serve only the run. sample.files keeps the names as the user gave
      // them.
      const std::vector<std::string> input = input_paths(sample.files);
      tolp_internal::DetailedSummary counted =
          run_tolp_detailed_summary(input, sample.phred33, 10, 0.1, sample.max_reads,
                                    args->run.threads, args->check_pairs);
      sample.summary = std::move(counted.summary);
      sample.detail = std::move(counted.detail);
      // Has to follow both moves above, since it reads the summary and the detail from the sample.
      // The pointer is used while the sample is still in place, before it is moved into the
      // vector.
      sample.flags = tolp_internal::summary_qc_flags(sample.summary, &sample.detail, limits);
      samples.push_back(std::move(sample));
    }
    // The data is built in memory because it becomes part of the page. The page is written last,
    // so an exception while counting or formatting comes before any output.
    std::ostringstream data;
    write_report_data(data, {args->title, TOLP_VERSION, now_text()}, limits, samples);
    tolp_internal::write_side_files({{args->output, report_page(assets, args->title, data.str())}});
  });
}

}  // namespace tolp_cli
