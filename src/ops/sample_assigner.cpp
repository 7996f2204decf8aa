#include "ops/sample_assigner.h"

#include <string>
#include <utility>

#include "core/errors.h"

namespace tolp_internal {

namespace {

// A read's index bytes as the assigner's maps spell them: A, C, G, T, and
// N for every other byte (each a mismatch against any sheet base).
constexpr char kReadLetters[] = {'A', 'C', 'G', 'T', 'N'};

char read_letter(char byte) {
  return byte == 'A' || byte == 'C' || byte == 'G' || byte == 'T' ? byte : 'N';
}

// How many sequences lie within `budget` mismatches of `value`: an N of
// the value costs a mismatch whatever the read has there (five letters),
// every other position either matches or is one of four other letters.
// A double: only compared against a bound, so it must not wrap.
double sequences_near(const std::string& value, int budget) {
  std::size_t n_count = 0;
  for (const char base : value) n_count += base == 'N';
  if (static_cast<int>(n_count) > budget) return 0;
  const std::size_t free_positions = value.size() - n_count;
  double total = 0;
  double choose = 1;  // C(free_positions, j)
  double four_power = 1;
  for (int j = 0; j <= budget - static_cast<int>(n_count) &&
                  static_cast<std::size_t>(j) <= free_positions;
       ++j) {
    total += choose * four_power;
    choose = choose * static_cast<double>(free_positions - j) / (j + 1);
    four_power *= 4;
  }
  for (std::size_t i = 0; i < n_count; ++i) total *= 5;
  return total;
}

// Calls `emit(sequence, distance)` once for every read sequence (over
// kReadLetters) within `budget` mismatches of `value`.
template <typename Emit>
void expand(const std::string& value, std::string& sequence, std::size_t position, int budget,
            int distance, Emit& emit) {
  if (position == value.size()) {
    emit(sequence, distance);
    return;
  }
  const char base = value[position];
  if (base != 'N') expand(value, sequence, position + 1, budget, distance, emit);
  if (budget == 0) return;
  for (const char letter : kReadLetters) {
    if (letter == base && base != 'N') continue;
    sequence[position] = letter;
    expand(value, sequence, position + 1, budget - 1, distance + 1, emit);
  }
  sequence[position] = base;
}

bool is_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool is_letters(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "ACGT+TTGA" or "ACGT" as i7 and i5; nothing unless every part is letters.
std::optional<NameIndexes> split_indexes(std::string_view text) {
  const std::size_t plus = text.find('+');
  NameIndexes indexes;
  indexes.i7 = text.substr(0, plus);
  if (plus != std::string_view::npos) indexes.i5 = text.substr(plus + 1);
  if (!is_letters(indexes.i7)) return std::nullopt;
  if (plus != std::string_view::npos && !is_letters(indexes.i5)) return std::nullopt;
  return indexes;
}

// `<read>:<Y|N>:<control>:<index>`.
std::optional<NameIndexes> from_illumina_comment(std::string_view field) {
  std::string_view parts[4];
  std::size_t start = 0;
  for (int p = 0; p < 3; ++p) {
    const std::size_t colon = field.find(':', start);
    if (colon == std::string_view::npos) return std::nullopt;
    parts[p] = field.substr(start, colon - start);
    start = colon + 1;
  }
  parts[3] = field.substr(start);
  if (!is_digits(parts[0]) || (parts[1] != "Y" && parts[1] != "N") || !is_digits(parts[2]))
    return std::nullopt;
  return split_indexes(parts[3]);
}

// `<name>#<index>` or `<name>#<index>/<mate>`.
std::optional<NameIndexes> from_hash_suffix(std::string_view field) {
  const std::size_t hash = field.rfind('#');
  if (hash == std::string_view::npos) return std::nullopt;
  std::string_view index = field.substr(hash + 1);
  const std::size_t slash = index.find('/');
  if (slash != std::string_view::npos) {
    if (!is_digits(index.substr(slash + 1))) return std::nullopt;
    index = index.substr(0, slash);
  }
  return split_indexes(index);
}

}  // namespace

std::size_t SampleAssigner::CombinationHash::operator()(const Combination& key) const {
  std::uint64_t hash = 0x9e3779b97f4a7c15ull;
  for (const std::uint32_t value : key) hash = (hash ^ value) * 0x100000001b3ull;
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

SampleAssigner::SampleAssigner(const SampleSheet& sheet, IndexMismatches mismatches) {
  for (std::size_t c = 0; c < kIndexColumns; ++c)
    if (sheet.has_column[c]) used_.push_back(static_cast<IndexColumn>(c));
  if (used_.empty()) throw ArgumentError(sheet.source + ": the sheet has no index column");

  // Distinct values per column first: a combinatorial sheet repeats each.
  std::array<std::unordered_map<std::string, std::uint32_t>, kIndexColumns> ids;
  std::vector<Combination> row_values(sheet.rows.size(), Combination{});
  for (std::size_t r = 0; r < sheet.rows.size(); ++r)
    for (const IndexColumn column : used_) {
      const std::size_t c = static_cast<std::size_t>(column);
      auto& column_ids = ids[c];
      const auto [it, added] = column_ids.emplace(
          sheet.rows[r].indexes[c], static_cast<std::uint32_t>(column_ids.size()));
      row_values[r][c] = it->second;
    }

  double total = 0;
  for (const IndexColumn column : used_)
    for (const auto& entry : ids[static_cast<std::size_t>(column)])
      total += sequences_near(entry.first, mismatches.of(column));
  if (total > static_cast<double>(kMaxAssignerSequences))
    throw ArgumentError(sheet.source + ": matching " + std::to_string(sheet.rows.size()) +
                        " samples at max_mismatches " + std::to_string(mismatches.first) + "," +
                        std::to_string(mismatches.second) + " needs about " +
                        std::to_string(static_cast<unsigned long long>(total)) +
                        " index sequences, more than " +
                        std::to_string(kMaxAssignerSequences) + "; lower max_mismatches");

  for (const IndexColumn column : used_) {
    const std::size_t c = static_cast<std::size_t>(column);
    Column& target = columns_[c];
    target.length = sheet.rows.empty() ? 0 : sheet.rows.front().indexes[c].size();
    for (const auto& [value, id] : ids[c]) {
      std::string sequence = value;
      const std::uint32_t value_id = id;
      auto emit = [&target, value_id](const std::string& near, int distance) {
        target.near[near].push_back(Near{value_id, distance});
      };
      expand(value, sequence, 0, mismatches.of(column), 0, emit);
    }
  }
  for (std::size_t r = 0; r < sheet.rows.size(); ++r) rows_.emplace(row_values[r], r);
}

SampleAssignment SampleAssigner::assign(const ObservedIndexes& observed) const {
  SampleAssignment result;
  std::array<const std::vector<Near>*, kIndexColumns> candidates{};
  // A length that does not fit the sheet is told apart from a mismatch
  // whatever the other indexes are: it points at the run's set-up.
  for (const IndexColumn column : used_) {
    const std::size_t c = static_cast<std::size_t>(column);
    if (observed[c].size() != columns_[c].length) {
      result.outcome = AssignmentOutcome::kWrongLength;
      return result;
    }
  }
  std::string key;
  for (const IndexColumn column : used_) {
    const std::size_t c = static_cast<std::size_t>(column);
    const Column& lookup = columns_[c];
    key.assign(observed[c]);
    for (char& byte : key) byte = read_letter(byte);
    const auto found = lookup.near.find(key);
    if (found == lookup.near.end()) return result;
    candidates[c] = &found->second;
  }

  // Every combination of near values, one per column; on a checked sheet
  // all but one column have a single candidate, so this is one lookup.
  std::array<std::size_t, kIndexColumns> pick{};
  std::size_t matches = 0;
  while (true) {
    Combination combination{};
    for (const IndexColumn column : used_) {
      const std::size_t c = static_cast<std::size_t>(column);
      combination[c] = (*candidates[c])[pick[c]].value;
    }
    const auto row = rows_.find(combination);
    if (row != rows_.end() && ++matches == 1) {
      result.sample = row->second;
      for (const IndexColumn column : used_) {
        const std::size_t c = static_cast<std::size_t>(column);
        result.mismatches[c] = (*candidates[c])[pick[c]].distance;
      }
    }
    std::size_t u = 0;
    for (; u < used_.size(); ++u) {
      const std::size_t c = static_cast<std::size_t>(used_[u]);
      if (++pick[c] < candidates[c]->size()) break;
      pick[c] = 0;
    }
    if (u == used_.size()) break;
  }
  if (matches == 1) {
    result.outcome = AssignmentOutcome::kAssigned;
    return result;
  }
  SampleAssignment undetermined;
  undetermined.outcome = matches == 0 ? AssignmentOutcome::kNoMatch : AssignmentOutcome::kAmbiguous;
  return undetermined;
}

std::optional<NameIndexes> indexes_from_name(std::string_view name) {
  std::size_t begin = 0;
  while (begin < name.size() && is_space(name[begin])) ++begin;
  std::size_t end = name.size();
  while (end > begin && is_space(name[end - 1])) --end;
  const std::string_view trimmed = name.substr(begin, end - begin);

  std::size_t last_start = trimmed.size();
  while (last_start > 0 && !is_space(trimmed[last_start - 1])) --last_start;
  if (last_start > 0) {
    if (auto indexes = from_illumina_comment(trimmed.substr(last_start))) return indexes;
  }
  std::size_t first_end = 0;
  while (first_end < trimmed.size() && !is_space(trimmed[first_end])) ++first_end;
  return from_hash_suffix(trimmed.substr(0, first_end));
}

}  // namespace tolp_internal
