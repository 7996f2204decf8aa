/*
 * Reduces the tables of one read end to one value per module and grades that value against a
 * limits table. qc_flags runs the reducers, then drops the modules that the limits ignore; a
 * reducer with nothing to measure returns an empty optional, which graded turns into no data.
 * Per-position tables are first pooled by Groups, so the worst group decides and not the worst
 * single position. The limits are the defaults, a host's rows or a limits file laid over the
 * defaults, and they keep the row order of kFastqcLimits, by which the graders index them.
 */
#include "ops/qc_flags.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "core/errors.h"
#include "ops/adapter_content.h"
#include "ops/position_groups.h"

namespace tolp_internal {

namespace {

// Rows of kFastqcLimits, by index, for the modules graded below.
enum LimitRow : size_t {
  kQualityMedian,
  kQualityLower,
  kTile,
  kSequenceQuality,
  kBaseContent,
  kSequenceGc,
  kNContent,
  kSequenceLength,
  kDuplication,
  kOverrepresented,
  kAdapter,
};

// Compares C strings at compile time, which std::strcmp cannot do in a static_assert. The loop
// stops at the first difference or at the end of a, so a prefix does not match: "tile" against
// "tiles" ends on a null and an s.
constexpr bool same_text(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}

// The graders pick their limits by LimitRow alone, so a row moved or added in the table without
// the same change in the enum would grade a module by another module's limits. This stops the
// build instead.
static_assert(same_text(kFastqcLimits[kQualityMedian].name, "quality_base_median") &&
                  same_text(kFastqcLimits[kQualityLower].name, "quality_base_lower") &&
                  same_text(kFastqcLimits[kTile].name, "tile") &&
                  same_text(kFastqcLimits[kSequenceQuality].name, "quality_sequence") &&
                  same_text(kFastqcLimits[kBaseContent].name, "sequence") &&
                  same_text(kFastqcLimits[kSequenceGc].name, "gc_sequence") &&
                  same_text(kFastqcLimits[kNContent].name, "n_content") &&
                  same_text(kFastqcLimits[kSequenceLength].name, "sequence_length") &&
                  same_text(kFastqcLimits[kDuplication].name, "duplication") &&
                  same_text(kFastqcLimits[kOverrepresented].name, "overrepresented") &&
                  same_text(kFastqcLimits[kAdapter].name, "adapter") &&
                  kFastqcLimits.size() == kAdapter + 1,
              "LimitRow follows the rows of kFastqcLimits");

bool crosses(double value, double limit, QcComparison comparison) {
  switch (comparison) {
    case QcComparison::kBelow:
      return value < limit;
    case QcComparison::kAtOrBelow:
      return value <= limit;
    case QcComparison::kAbove:
      return value > limit;
  }
  return false;
}

// The fail limit is tried first because a value beyond it is normally beyond the warn limit too.
// With the median limits 25 and 20 and a strict comparison, 18 fails, 20 and 22 warn, and 25
// passes.
QcStatus grade(double value, const QcLimit& limit) {
  if (crosses(value, limit.fail, limit.comparison)) return QcStatus::kFail;
  if (crosses(value, limit.warn, limit.comparison)) return QcStatus::kWarn;
  return QcStatus::kPass;
}

// Worse statuses have higher ranks; "no data" is never compared.
int rank(QcStatus status) {
  return status == QcStatus::kFail ? 2 : status == QcStatus::kWarn ? 1 : 0;
}

QcFlag no_data(const QcLimit& limit) { return {limit.module, std::nullopt, QcStatus::kNoData}; }

// A missing value must not reach grade, where it would need a number; it keeps its own status
// instead of counting as a pass.
QcFlag graded(std::optional<double> value, const QcLimit& limit) {
  if (!value) return no_data(limit);
  return {limit.module, value, grade(*value, limit)};
}

// FastQC's groups of positions for reads up to `longest` bases, and the
// group of a row by its first position (the last group for rows beyond).
class Groups {
 public:
  // The floor of 1 keeps an end whose reads have no bases from asking for groups of zero
  // positions.
  explicit Groups(size_t longest) : groups_(fastqc_groups(std::max<size_t>(longest, 1))) {}

  size_t of(int position) const {
    // Finds the first group that starts after the position; the one before it holds the position.
    // With groups starting at 1, 10 and 15, position 12 stops at the third, so the result is index
    // 1. A position before the first group goes to index 0.
    const auto after = std::upper_bound(
        groups_.begin(), groups_.end(), position,
        [](int p, const PositionSpan& group) { return p < static_cast<int>(group.first); });
    return after == groups_.begin() ? 0 : static_cast<size_t>(after - groups_.begin()) - 1;
  }

 private:
  std::vector<PositionSpan> groups_;
};

// The longest read, from the read lengths; without them, the last row.
template <class Row>
size_t longest_read(const QcEndInput& end, const std::vector<Row>& rows) {
  double longest = 0;
  if (end.lengths)
    for (const auto& row : *end.lengths)
      if (row.count > 0) longest = std::max(longest, row.key);
  // Missing lengths, an empty table and reads that all have no bases leave 0 here, and the row
  // positions decide instead.
  if (longest > 0) return static_cast<size_t>(longest);
  for (const Row& row : rows) longest = std::max(longest, static_cast<double>(row.position));
  return static_cast<size_t>(longest);
}

// A running mean in which each added value weighs the same. value() divides by count, so at least
// one add must come first; the maps below add to an entry as soon as they create it.
struct Mean {
  double sum = 0;
  double count = 0;

  void add(double value) {
    sum += value;
    ++count;
  }
  double value() const { return sum / count; }
};

QcFlag base_quality_flag(const QcEndInput& end, const QcLimits& limits) {
  const QcLimit& lower = limits[kQualityLower];
  const QcLimit& median = limits[kQualityMedian];
  if (!end.base_quality || end.base_quality->empty()) return no_data(median);
  const Groups groups(longest_read(end, *end.base_quality));
  std::map<size_t, std::pair<Mean, Mean>> by_group;
  for (const auto& row : *end.base_quality) {
    // The pair holds the lower quartiles first and the medians second. Each position weighs the
    // same in its group, however many reads reach it.
    auto& group = by_group[groups.of(row.position)];
    group.first.add(row.lower_quartile);
    group.second.add(row.median);
  }
  // The table is not empty, so there is at least one group to start the two minima from.
  double lowest_quartile = by_group.begin()->second.first.value();
  double lowest_median = by_group.begin()->second.second.value();
  for (const auto& [index, group] : by_group) {
    lowest_quartile = std::min(lowest_quartile, group.first.value());
    lowest_median = std::min(lowest_median, group.second.value());
  }
  const QcFlag by_quartile = graded(lowest_quartile, lower);
  const QcFlag by_median = graded(lowest_median, median);
  // The comparison is strict, so on equal status the median is reported. A quartile of 4 fails and
  // a median of 22 warns, which reports the quartile; if both fail, the median is shown.
  return rank(by_quartile.status) > rank(by_median.status) ? by_quartile : by_median;
}

// The largest `measure` of the mean `value` per key (tile, adapter) and
// group of positions.
template <class Row, class Key, class Value, class Measure>
std::optional<double> largest_group_mean(const std::vector<Row>& rows, const Groups& groups,
                                         Key key, Value value, Measure measure) {
  // The key pairs the name with the group, so tiles or adapters are never averaged together. The
  // measure is applied to the finished mean and not to the rows: deviations of +6 and -6 in one
  // group cancel to 0 before the absolute value is taken.
  std::map<std::pair<std::string, size_t>, Mean> means;
  for (const Row& row : rows) means[{key(row), groups.of(row.position)}].add(value(row));
  std::optional<double> largest;
  for (const auto& [where, mean] : means) {
    const double measured = measure(mean.value());
    // The first mean serves as its own starting point, so no artificial zero enters the result,
    // and an empty table leaves it without a value.
    largest = std::max(largest.value_or(measured), measured);
  }
  return largest;
}

// Deviations either way count: FastQC flags a tile above the others too.
std::optional<double> largest_tile_deviation(const QcEndInput& end) {
  if (!end.tile_deviation) return std::nullopt;
  return largest_group_mean(
      *end.tile_deviation, Groups(longest_read(end, *end.tile_deviation)),
      [](const auto& row) { return row.tile; }, [](const auto& row) { return row.deviation; },
      [](double mean) { return std::fabs(mean); });
}

// FastQC's adapter positions end where the last k-mer can start, and its
// flag looks at its own adapters only (not the runs of A and G).
std::optional<double> largest_adapter_share(const QcEndInput& end) {
  if (!end.adapter_content) return std::nullopt;
  const size_t longest = longest_read(end, *end.adapter_content);
  // A read of exactly kAdapterKmerLength bases has one start, position 1, and one with 9 more
  // bases has 10. Shorter reads take the other branch, since the unsigned subtraction would wrap
  // around.
  const size_t last_start = longest >= kAdapterKmerLength ? longest - kAdapterKmerLength + 1 : 1;
  std::vector<QcEndInput::AdapterShare> rows;
  for (const auto& row : *end.adapter_content)
    if (row.position >= 1 && static_cast<size_t>(row.position) <= last_start &&
        is_fastqc_adapter(row.adapter))
      rows.push_back(row);
  // The groups are built from the last start and not from the read length, so their bounds can
  // differ from those of the other modules.
  const auto largest = largest_group_mean(
      rows, Groups(last_start), [](const auto& row) { return row.adapter; },
      [](const auto& row) { return row.fraction; }, [](double mean) { return mean; });
  if (!largest) return std::nullopt;
  // The table holds fractions but the limits are percentages: 0.07 becomes 7, which is above the
  // warn default of 5.
  return *largest * 100.0;
}

// FastQC's mode: the lowest of the most common keys.
std::optional<double> mode(const std::optional<std::vector<QcEndInput::KeyCount>>& rows) {
  if (!rows || rows->empty()) return std::nullopt;
  const QcEndInput::KeyCount* best = nullptr;
  // One pass finds the mode whatever the order of the rows. With counts 5, 9 and 9 for the keys
  // 30, 37 and 35, the result is 35.
  for (const auto& row : *rows)
    if (!best || row.count > best->count || (row.count == best->count && row.key < best->key))
      best = &row;
  // If even the largest count is zero, no read was tabulated and there is no mode.
  if (best->count <= 0) return std::nullopt;
  return best->key;
}

// Base counts of one group of positions. all also takes in letters other than the five named ones,
// so it can exceed their sum.
struct PositionBases {
  double a = 0, c = 0, g = 0, t = 0, n = 0, all = 0;
};

// The bases of each group of positions.
std::map<size_t, PositionBases> bases_by_group(const QcEndInput& end) {
  // The table is dereferenced unchecked, so callers must test base_content first, as both callers
  // below do.
  const auto& rows = *end.base_content;
  const Groups groups(longest_read(end, rows));
  std::map<size_t, PositionBases> positions;
  for (const auto& row : rows) {
    PositionBases& at = positions[groups.of(row.position)];
    switch (row.base) {
      case 'A':
        at.a += row.count;
        break;
      case 'C':
        at.c += row.count;
        break;
      case 'G':
        at.g += row.count;
        break;
      case 'T':
        at.t += row.count;
        break;
      case 'N':
        at.n += row.count;
        break;
      default:
        break;
    }
    at.all += row.count;
  }
  return positions;
}

// Shares of A, C, G and T are of those four bases only, as FastQC counts
// them; the share of N is of every base in the group.
std::optional<double> largest_base_difference(const QcEndInput& end) {
  if (!end.base_content) return std::nullopt;
  std::optional<double> largest;
  for (const auto& [group, at] : bases_by_group(end)) {
    const double called = at.a + at.c + at.g + at.t;
    // A group without any A, C, G or T has no shares to compare, and skipping it avoids a division
    // by zero.
    if (called <= 0) continue;
    // For A 30, T 20, G 25 and C 25 the larger gap is 10 of 100 bases, so the difference is 10.
    // The default warn limit of 10 must be exceeded, so this still passes.
    const double difference =
        std::max(std::fabs(at.a - at.t), std::fabs(at.g - at.c)) * 100.0 / called;
    largest = std::max(largest.value_or(difference), difference);
  }
  return largest;
}

std::optional<double> largest_n_share(const QcEndInput& end) {
  if (!end.base_content) return std::nullopt;
  std::optional<double> largest;
  for (const auto& [group, at] : bases_by_group(end)) {
    if (at.all <= 0) continue;
    const double share = at.n * 100.0 / at.all;
    largest = std::max(largest.value_or(share), share);
  }
  return largest;
}

// Sums the absolute gaps between the observed and theoretical counts and gives them as a
// percentage of the reads. Counts of 60 and 40 against 50 and 50 make 20, which warns at the
// default limits of 15 and 30. A read in the wrong bin can count twice, once where it is and once
// where it is absent.
std::optional<double> gc_deviation(const std::optional<std::vector<QcEndInput::GcCount>>& rows) {
  if (!rows) return std::nullopt;
  double total = 0;
  double deviation = 0;
  for (const auto& row : *rows) {
    total += row.count;
    deviation += std::fabs(row.count - row.theoretical);
  }
  if (total <= 0) return std::nullopt;
  return deviation * 100.0 / total;
}

QcFlag length_flag(const QcEndInput& end, const QcLimit& limit) {
  if (!end.lengths) return no_data(limit);
  double lengths = 0;
  bool empty_read = false;
  for (const auto& row : *end.lengths) {
    // Rows without reads are not lengths that occur, so they neither raise the count nor mark an
    // empty read.
    if (row.count <= 0) continue;
    ++lengths;
    if (row.key == 0) empty_read = true;
  }
  if (lengths == 0) return no_data(limit);
  // An empty read outranks mixed lengths. Reads of 0 and 100 bases give the value 2 and fail,
  // while 90 and 100 give the same value and only warn.
  const QcStatus status = empty_read    ? QcStatus::kFail
                          : lengths > 1 ? QcStatus::kWarn
                                        : QcStatus::kPass;
  return {limit.module, lengths, status};
}

std::optional<double> largest_overrepresented(const QcEndInput& end) {
  if (!end.overrepresented_percent || end.reads <= 0) return std::nullopt;
  // Starting at 0 instead of an empty optional is what makes an end with reads but an empty list
  // pass with a value.
  double largest = 0;
  for (const double percent : *end.overrepresented_percent) largest = std::max(largest, percent);
  return largest;
}

[[noreturn]] void limits_line_error(const std::string& path, int line, const std::string& what) {
  throw FormatError(path + ":" + std::to_string(line) + ": " + what, path);
}

}  // namespace

// The index returned also fits any QcLimits, because those tables keep the order of the defaults.
int qc_limit_index(const std::string& name) {
  for (size_t i = 0; i < kFastqcLimits.size(); ++i)
    if (name == kFastqcLimits[i].name) return static_cast<int>(i);
  return -1;
}

QcLimits qc_limits_from(const std::vector<QcLimitValues>& rows) {
  // Starting from the defaults keeps each row's module, names, measure and comparison; only the
  // two limits and the ignore mark are replaced below.
  QcLimits limits = kFastqcLimits;
  std::array<bool, kFastqcLimits.size()> given{};
  for (const QcLimitValues& row : rows) {
    const int index = qc_limit_index(row.name);
    if (index < 0) throw ArgumentError("unknown limit `" + row.name + "`");
    if (given[index]) throw ArgumentError("the limit `" + row.name + "` is given twice");
    if (!std::isfinite(row.warn) || !std::isfinite(row.fail))
      throw ArgumentError("the limits of `" + row.name + "` must be finite numbers");
    given[index] = true;
    limits[index].warn = row.warn;
    limits[index].fail = row.fail;
    limits[index].ignore = row.ignore;
  }
  for (size_t i = 0; i < limits.size(); ++i) {
    if (!given[i])
      throw ArgumentError(std::string("the limit `") + limits[i].name + "` is missing");
    // Rows of one module must agree because qc_flags drops a module as soon as one of its rows is
    // ignored. Module names are compared as text, since equal literals need not share an address.
    for (const QcLimit& other : limits)
      if (std::string(other.module) == limits[i].module && other.ignore != limits[i].ignore)
        throw ArgumentError(std::string("`") + limits[i].name + "` and `" + other.name +
                            "` grade one module: ignore both or neither");
  }
  return limits;
}

QcLimits read_fastqc_limits(std::istream& in, const std::string& path) {
  QcLimits limits = kFastqcLimits;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream fields(text);
    std::string name, kind, number, extra;
    // Only a # at the start of the first word makes a comment. One after the value would be read
    // as a fourth field and refused below.
    if (!(fields >> name) || name[0] == '#') continue;
    if (!(fields >> kind >> number) || (fields >> extra))
      limits_line_error(path, line, "expected `name warn|error|ignore value`");
    if (kind != "warn" && kind != "error" && kind != "ignore")
      limits_line_error(path, line, "`" + kind + "` is not warn, error or ignore");
    double value = 0;
    size_t used = 0;
    try {
      value = std::stod(number, &used);
    } catch (const std::exception&) {
      // std::stod throws on text that is no number and on values out of range. Zero can never
      // equal the length of a word that was read, so both end in the error below, as does 5x,
      // where only one of two characters is used.
      used = 0;
    }
    if (used != number.size() || !std::isfinite(value))
      limits_line_error(path, line, "`" + number + "` is not a number");
    bool known = false;
    for (QcLimit& limit : limits) {
      // There is no early exit from this loop: an ignore line for quality_base has to reach both
      // the median and the lower quartile row. Warn and error lines match the measure's own name,
      // so quality_base with warn is unknown. A later line for the same setting replaces an
      // earlier one.
      if (kind == "ignore" ? name != limit.ignore_name : name != limit.name) continue;
      known = true;
      if (kind == "warn")
        limit.warn = value;
      else if (kind == "error")
        limit.fail = value;
      else
        limit.ignore = value != 0;
    }
    // FastQC's kmer module has limits too; tolp has no such module.
    if (!known && name != "kmer") limits_line_error(path, line, "unknown limit `" + name + "`");
  }
  // std::getline ends the loop on a read error just as at the end of the file. Without this test a
  // partly read file would pass for a complete one.
  if (in.bad()) throw OpenError("cannot read limits file " + path, path);
  return limits;
}

QcLimits read_fastqc_limits_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw OpenError("cannot open limits file " + path, path);
  return read_fastqc_limits(in, path);
}

const char* qc_comparison_text(QcComparison comparison) {
  switch (comparison) {
    case QcComparison::kBelow:
      return "<";
    case QcComparison::kAtOrBelow:
      return "<=";
    case QcComparison::kAbove:
      break;
  }
  return ">";
}

const char* qc_status_name(QcStatus status) {
  switch (status) {
    case QcStatus::kPass:
      return "pass";
    case QcStatus::kWarn:
      return "warn";
    case QcStatus::kFail:
      return "fail";
    case QcStatus::kNoData:
      break;
  }
  return "no data";
}

std::vector<QcFlag> qc_flags(const QcEndInput& end, const QcLimits& limits) {
  // Every module is graded before any is dropped, and this list fixes the order of the report.
  // Each flag copies the module pointer of its limits row, so that text must outlive the flags.
  const QcFlag flags[] = {
      base_quality_flag(end, limits),
      graded(largest_tile_deviation(end), limits[kTile]),
      graded(mode(end.sequence_quality), limits[kSequenceQuality]),
      graded(largest_base_difference(end), limits[kBaseContent]),
      graded(gc_deviation(end.sequence_gc), limits[kSequenceGc]),
      graded(largest_n_share(end), limits[kNContent]),
      length_flag(end, limits[kSequenceLength]),
      graded(end.remaining_percent, limits[kDuplication]),
      graded(largest_overrepresented(end), limits[kOverrepresented]),
      graded(largest_adapter_share(end), limits[kAdapter]),
  };
  std::vector<QcFlag> kept;
  for (const QcFlag& flag : flags) {
    // One ignored row is enough to remove the whole module, whichever of its measures decided the
    // flag.
    const bool ignored = std::any_of(limits.begin(), limits.end(), [&](const QcLimit& limit) {
      return limit.ignore && std::string(limit.module) == flag.module;
    });
    if (!ignored) kept.push_back(flag);
  }
  return kept;
}

}  // namespace tolp_internal
