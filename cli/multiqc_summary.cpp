/*
 * Turns the result of a summary run into the contents of its MultiQC files, without writing them.
 * The General Statistics row and the two per-position graphs need only the summary; the graphs
 * after them need the figures of the detail pass and are left out without it. Each read end has
 * one series name, used in the table and in every graph, so that its figures can be matched across
 * them. Files are appended in a fixed order through one helper, and each graph's points are
 * gathered per end before being put into JSON.
 */
#include "multiqc_summary.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace tolp_cli {

namespace {

using tolp_internal::SequenceFigures;
using tolp_internal::SummaryDetail;
using tolp_internal::SummaryResult;

// The order is tied to the GeneralStatsRow built in summary_multiqc_files: reads, duplicates, GC,
// adapter. general_stats_section matches them by index, so a column added or moved here needs the
// same change there.
const std::vector<GeneralStatsColumn> kColumns = {
    {"reads", "Reads", "Reads of the read end (tolp summary)", nullptr, "{:,.0f}", std::nullopt,
     "Blues"},
    {"percent_duplicates", "% Dups",
     "Share of the reads that are duplicates: 100 % minus the share left after deduplication, "
     "estimated as FastQC does (tolp summary with detail)",
     "%", "{:,.1f}", 100, "RdYlGn-rev"},
    {"percent_gc", "% GC", "Share of G and C among the bases (tolp summary)", "%", "{:,.1f}", 100,
     "PuOr"},
    {"percent_adapter", "% Adapter",
     "Largest share of the reads holding one adapter, at the last position (tolp summary with "
     "detail)",
     "%", "{:,.1f}", 100, "OrRd"},
};

// One line of a graph: (x as JSON key text, y).
using Points = std::vector<std::pair<std::string, std::optional<double>>>;
using Lines = std::vector<std::pair<std::string, Points>>;

// The fixed texts and axis settings of one graph; the data come separately as Lines. It is filled
// by position in braces below, so the order of the fields matters.
struct Graph {
  const char* id;
  const char* section_name;
  const char* description;
  const char* xlab;
  const char* ylab;
  // Unset leaves the upper end of the y axis to MultiQC.
  std::optional<int> ymax;
  // True when the x keys are labels and not numbers, as for the duplication levels.
  bool categories = false;
};

// Builds the whole section as text. The parent members are the same for each graph, which makes
// MultiQC group the graphs under one heading.
std::string linegraph_section(const Graph& graph, const Lines& lines) {
  std::ostringstream text;
  JsonWriter json(text);
  json.begin_object();
  json.key("id").value(graph.id);
  json.key("parent_id").value("tolp_summary");
  json.key("parent_name").value("tolp summary");
  json.key("parent_description")
      .value("Quality-control figures of tolp summary, one line per read end.");
  json.key("section_name").value(graph.section_name);
  json.key("description").value(graph.description);
  json.key("plot_type").value("linegraph");
  json.key("pconfig").begin_object();
  // The plot needs an id of its own, apart from the section's, hence the ending "_plot".
  json.key("id").value(std::string(graph.id) + "_plot");
  json.key("title").value(std::string("tolp summary: ") + graph.section_name);
  json.key("xlab").value(graph.xlab);
  json.key("ylab").value(graph.ylab);
  json.key("ymin").value(0);
  if (graph.ymax) json.key("ymax").value(*graph.ymax);
  if (graph.categories) json.key("categories").value(true);
  json.end_object();
  json.key("data").begin_object();
  // Each line becomes an object from x to y, so the name of a line and the x values within it are
  // JSON keys and should not repeat.
  for (const auto& [name, points] : lines) {
    json.key(name).begin_object();
    for (const auto& [x, y] : points) json.key(x).value(y);
    json.end_object();
  }
  json.end_object();
  json.end_object();
  json.finish();
  return text.str();
}

// Counts as percentages of their total, summed as R's sum() sums them (in
// long double, in order), so that both give the same doubles.
template <typename Row, typename Key, typename Count>
Points shares(const std::vector<Row>& rows, Key key, Count count) {
  // Counts 1 and 3 have the total 4 and give 25 and 75. The total is rounded to double once, after
  // the last addition; rounding at each step could change the last digits. No rows give no points,
  // and the division is then not reached.
  long double sum = 0;
  for (const Row& row : rows) sum += static_cast<double>(count(row));
  const double total = static_cast<double>(sum);
  Points points;
  for (const Row& row : rows)
    points.emplace_back(key(row), 100 * static_cast<double>(count(row)) / total);
  return points;
}

// JSON keys are text, so an x value is formatted as a number first.
std::string number_key(double x) { return tolp_internal::json_number(x); }

}  // namespace

// Works in two stages: what the summary alone provides, then, past the early return, what `detail`
// provides. `detail` is only read during the call; the returned files hold their own text.
std::vector<tolp_internal::SideFile> summary_multiqc_files(const MultiqcTarget& target,
                                                           const SummaryResult& summary,
                                                           const SummaryDetail* detail) {
  const size_t ends = summary.ends.size();
  std::vector<std::string> series;
  // A single end keeps the plain sample name "A"; two ends become "A_R1" and "A_R2".
  for (size_t e = 0; e < ends; ++e)
    series.push_back(ends > 1 ? target.sample + (e == 0 ? "_R1" : "_R2") : target.sample);
  // Pointers into `detail`, one slot per read end, so a summary may have two ends at most. A slot
  // stays null when there are no detail figures for that end.
  const SequenceFigures* sequences[2] = {nullptr, nullptr};
  if (detail)
    for (size_t e = 0; e < ends && e < detail->sequences.size(); ++e)
      sequences[e] = &detail->sequences[e];

  std::vector<tolp_internal::SideFile> files;
  // The file name and the section id passed by the callers below use the same string, which keeps
  // file and section in step.
  const auto add = [&](const std::string& section, std::string content) {
    files.push_back({multiqc_file(target, section), std::move(content)});
  };
  // One line per end, its points from `points`.
  const auto per_end = [&](const std::function<Points(size_t)>& points) {
    // Calls `points` once per end, in the order of `series`. An end without points still gets its
    // line, with an empty object as data.
    Lines lines;
    for (size_t e = 0; e < ends; ++e) lines.emplace_back(series[e], points(e));
    return lines;
  };

  std::vector<std::pair<std::string, GeneralStatsRow>> rows;
  for (size_t e = 0; e < ends; ++e) {
    const tolp_internal::BasicStats& stats = summary.ends[e].basic_stats;
    // Both stay empty without detail figures, and their cells are then left out instead of showing
    // 0.
    std::optional<double> duplicates, adapter;
    if (sequences[e]) {
      const auto& remaining = sequences[e]->duplication.remaining_percent;
      // The engine gives the share that remains after deduplication, so 80 remaining means 20
      // duplicates.
      if (remaining) duplicates = 100 - *remaining;
      // Takes the maximum over all adapters and positions. value_or lets the first row compare
      // with itself, so fractions 0.01 and 0.04 leave 0.04; without rows `adapter` stays empty.
      for (const auto& row : sequences[e]->adapter_content)
        adapter = std::max(adapter.value_or(row.fraction), row.fraction);
      // From fraction to percent, 0.04 to 4, once the maximum is known.
      if (adapter) adapter = 100 * *adapter;
    }
    // Same order as kColumns.
    rows.emplace_back(series[e],
                      GeneralStatsRow{stats.total_sequences, duplicates, stats.gc_percent, adapter});
  }
  add("tolp_summary_general_stats",
      general_stats_section("tolp_summary_general_stats", "tolp summary", kColumns, rows));

  add("tolp_per_base_quality",
      linegraph_section({"tolp_per_base_quality", "Mean quality per position",
                         "Mean quality score at each position of the reads.",
                         "Position in read (bp)", "Mean quality (Phred)", std::nullopt},
                        per_end([&](size_t e) {
                          Points points;
                          for (const auto& row : summary.ends[e].per_base_quality)
                            points.emplace_back(number_key(row.position), row.mean_q);
                          return points;
                        })));
  add("tolp_per_base_n_content",
      linegraph_section({"tolp_per_base_n_content", "N content per position",
                         "Share of N among the bases at each position of the reads.",
                         "Position in read (bp)", "% N", std::nullopt},
                        per_end([&](size_t e) {
                          Points points;
                          // The table has rows for several bases at a position; only those of N
                          // become points, and a fraction of 0.02 is drawn as 2.
                          for (const auto& row : summary.ends[e].per_base_content)
                            if (row.base == 'N')
                              points.emplace_back(number_key(row.position), 100 * row.fraction);
                          return points;
                        })));
  // The graphs below read sequences[e] for each end. The first end stands for all here, which
  // relies on `detail` having an entry for every end of the summary.
  if (!sequences[0]) return files;

  add("tolp_per_sequence_quality",
      linegraph_section({"tolp_per_sequence_quality", "Reads by mean quality",
                         "Share of the reads by their mean quality score, rounded down.",
                         "Mean quality of the read (Phred)", "% of reads", std::nullopt},
                        per_end([&](size_t e) {
                          // Each end is divided by its own total, so the lines of two ends can be
                          // compared even if their read counts differ.
                          return shares(
                              sequences[e]->per_sequence_quality,
                              [](const auto& row) { return number_key(row.quality); },
                              [](const auto& row) { return row.count; });
                        })));
  add("tolp_per_sequence_gc",
      linegraph_section({"tolp_per_sequence_gc", "Reads by GC content",
                         "Share of the reads by their GC content, counted as FastQC counts it.",
                         "GC of the read (%)", "% of reads", std::nullopt},
                        per_end([&](size_t e) {
                          return shares(
                              sequences[e]->per_sequence_gc,
                              [](const auto& row) { return number_key(row.gc_percent); },
                              [](const auto& row) { return row.count; });
                        })));

  // The levels are used as keys just as they come, without number_key, and the last `true` marks
  // them as categories.
  add("tolp_duplication_levels",
      linegraph_section({"tolp_duplication_levels", "Duplication levels",
                         "Share of the reads by the number of copies of their sequence, estimated "
                         "as FastQC does.",
                         "Copies of the sequence", "% of reads", 100, true},
                        per_end([&](size_t e) {
                          Points points;
                          for (const auto& row : sequences[e]->duplication.rows)
                            points.emplace_back(row.level, row.reads_percent);
                          return points;
                        })));
  // per_end does not fit here: an end has as many lines as it has adapters, not one.
  Lines adapter_lines;
  for (size_t e = 0; e < ends; ++e) {
    std::vector<std::string> adapters;  // in the order they first appear
    for (const auto& row : sequences[e]->adapter_content)
      if (std::find(adapters.begin(), adapters.end(), row.adapter) == adapters.end())
        adapters.push_back(row.adapter);
    for (const std::string& adapter : adapters) {
      Points points;
      // A second pass over the rows picks those of one adapter, so the rows of different adapters
      // may be mixed in the table. Points keep the order of the rows.
      for (const auto& row : sequences[e]->adapter_content)
        if (adapter == row.adapter)
          points.emplace_back(number_key(row.position), 100 * row.fraction);
      // The end is part of the name, as in "A_R1 - X", because both ends can show the same adapter
      // and the name is a JSON key.
      adapter_lines.emplace_back(series[e] + " - " + adapter, std::move(points));
    }
  }
  add("tolp_adapter_content",
      linegraph_section({"tolp_adapter_content", "Adapter content",
                         "Share of the reads in which an adapter starts at or before each position.",
                         "Position in read (bp)", "% of reads", 100},
                        adapter_lines));
  return files;
}

}  // namespace tolp_cli
