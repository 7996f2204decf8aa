// Whether a sheet's index combinations stay apart. A read lies within m
// mismatches of two indexes only when their distance is at most 2m, so two
// samples collide when that holds for every index column. Rows are grouped
// by their first column's value and only groups whose values are close are
// compared row by row: a combinatorial sheet (96 i7 x 96 i5) then costs
// thousands of comparisons, not tens of millions.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "ops/sample_sheet.h"

namespace tolp_internal {

namespace {

// Mismatches between two indexes of one column (one length); N matches
// nothing, not even N, as it matches no base of a read.
int distance(const std::string& a, const std::string& b) {
  int mismatches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) mismatches += a[i] != b[i] || a[i] == 'N';
  return mismatches;
}

struct Collision {
  std::size_t first;
  std::size_t second;
};

std::string mismatches_text(const std::vector<IndexColumn>& used,
                            const IndexMismatches& mismatches) {
  bool same = true;
  for (const IndexColumn column : used)
    same = same && mismatches.of(column) == mismatches.of(used[0]);
  if (same) {
    const int m = mismatches.of(used[0]);
    return std::to_string(m) + (m == 1 ? " mismatch" : " mismatches") +
           (used.size() > 1 ? " per index" : "");
  }
  std::string text = "max_mismatches";
  for (const IndexColumn column : used)
    text += std::string(column == used[0] ? " " : ", ") + index_column_name(column) + " " +
            std::to_string(mismatches.of(column));
  return text;
}

[[noreturn]] void throw_collision(const SampleSheet& sheet, const std::vector<IndexColumn>& used,
                                  const IndexMismatches& mismatches, Collision pair) {
  const SampleSheetRow& a = sheet.rows[pair.first];
  const SampleSheetRow& b = sheet.rows[pair.second];
  std::string message = sheet.source + ": samples " + a.sample + " (" + sheet.place + " " +
                        std::to_string(a.line) + ") and " + b.sample + " (" + sheet.place + " " +
                        std::to_string(b.line) + ") collide with " +
                        mismatches_text(used, mismatches) + ":";
  for (std::size_t u = 0; u < used.size(); ++u) {
    const std::size_t c = static_cast<std::size_t>(used[u]);
    message += std::string(u == 0 ? " " : ", ") + index_column_name(used[u]) + " " +
               a.indexes[c] + "/" + b.indexes[c] + " (distance " +
               std::to_string(distance(a.indexes[c], b.indexes[c])) + ")";
  }
  throw ArgumentError(message + "; lower max_mismatches or fix the sheet");
}

}  // namespace

IndexMismatches index_mismatches(const std::vector<int>& values) {
  if (values.empty() || values.size() > 2)
    throw ArgumentError("max_mismatches must be one or two numbers (i7 and i5, or barcode1 and "
                        "barcode2), not " +
                        std::to_string(values.size()));
  for (const int value : values)
    if (value < 0 || value > static_cast<int>(kMaxIndexBases))
      throw ArgumentError("max_mismatches must be between 0 and " +
                          std::to_string(kMaxIndexBases) + ", not " + std::to_string(value));
  return {values.front(), values.back()};
}

void check_unambiguous(const SampleSheet& sheet, const IndexMismatches& mismatches) {
  std::vector<IndexColumn> used;
  for (std::size_t c = 0; c < kIndexColumns; ++c)
    if (sheet.has_column[c]) used.push_back(static_cast<IndexColumn>(c));
  if (used.empty() || sheet.rows.size() < 2) return;
  const IndexColumn lead = used.front();
  const std::size_t lead_column = static_cast<std::size_t>(lead);

  std::map<std::string, std::vector<std::size_t>> by_lead;
  for (std::size_t r = 0; r < sheet.rows.size(); ++r)
    by_lead[sheet.rows[r].indexes[lead_column]].push_back(r);
  std::vector<const std::vector<std::size_t>*> groups;
  std::vector<const std::string*> values;
  for (const auto& [value, rows] : by_lead) {
    values.push_back(&value);
    groups.push_back(&rows);
  }

  const auto rest_close = [&](std::size_t a, std::size_t b) {
    for (std::size_t u = 1; u < used.size(); ++u) {
      const std::size_t c = static_cast<std::size_t>(used[u]);
      if (distance(sheet.rows[a].indexes[c], sheet.rows[b].indexes[c]) >
          2 * mismatches.of(used[u]))
        return false;
    }
    return true;
  };
  // The collision reported is the one of the earliest rows, whatever order
  // the groups are visited in.
  std::optional<Collision> earliest;
  const auto consider = [&](std::size_t a, std::size_t b) {
    if (a > b) std::swap(a, b);
    if (earliest && (earliest->first < a || (earliest->first == a && earliest->second < b)))
      return;
    if (rest_close(a, b)) earliest = Collision{a, b};
  };
  const int lead_limit = 2 * mismatches.of(lead);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t h = g; h < groups.size(); ++h) {
      if (distance(*values[g], *values[h]) > lead_limit) continue;
      const std::vector<std::size_t>& rows_g = *groups[g];
      const std::vector<std::size_t>& rows_h = *groups[h];
      for (std::size_t i = 0; i < rows_g.size(); ++i)
        for (std::size_t j = g == h ? i + 1 : 0; j < rows_h.size(); ++j)
          consider(rows_g[i], rows_h[j]);
    }
  }
  if (earliest) throw_collision(sheet, used, mismatches, *earliest);
}

}  // namespace tolp_internal
