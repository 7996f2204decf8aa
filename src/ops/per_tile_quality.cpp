/*
 * Samples reads by number, sums their scores per tile and position, and turns the sums into
 * deviations from the mean of the tiles. Accumulators are filled by add_read and combined by add
 * before per_tile_quality_rows reads the total. Giving up is permanent and spreads through add, so
 * one part that gave up empties the whole table.
 */
#include "ops/per_tile_quality.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "ops/per_sequence_quality.h"

namespace tolp_internal {

std::optional<int64_t> illumina_tile(std::string_view name) {
  // The whole name line, comment and all, as FastQC splits it; empty
  // fields at the end are dropped.
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t colon = name.find(':', start);
    fields.push_back(name.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  while (!fields.empty() && fields.back().empty()) fields.pop_back();
  std::string_view field;
  // Both A:1:F:2:1101:5:7 (seven fields) and A:2:1101:5:7 (five) give 1101.
  if (fields.size() >= 7) {
    field = fields[4];
  } else if (fields.size() >= 5) {
    field = fields[2];
  } else {
    return std::nullopt;
  }
  // std::from_chars takes a minus sign but no plus sign.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  int64_t tile = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), tile);
  // The number must fill the field: 12a parses as 12 but stops before the a, so it is no tile.
  if (error != std::errc() || end != field.data() + field.size() || field.empty())
    return std::nullopt;
  return tile;
}

void TileAccum::add_read(uint64_t index, std::string_view name, std::string_view quality,
                         int offset) {
  // The index counts from 0, so index 9 is the first one sampled.
  if (given_up || (index + 1) % kTileSampleEvery != 0) return;
  const std::optional<int64_t> tile = illumina_tile(name);
  // A full table still takes reads of tiles it already holds; only a new tile makes it give up.
  if (!tile || (tiles.size() >= kMaxTiles && tiles.find(*tile) == tiles.end())) {
    given_up = true;
    tiles.clear();
    return;
  }
  BinnedPositions<TileScores>& positions = tiles[*tile];
  positions.reach(quality.size());
  positions.for_each_position(quality.size(), [&quality, offset](TileScores& at, size_t j) {
    at.sum += static_cast<uint64_t>(detail_score(quality[j], offset));
    ++at.bases;
  });
}

void TileAccum::add(const TileAccum& other) {
  if (given_up) return;
  if (other.given_up) {
    given_up = true;
    tiles.clear();
    return;
  }
  for (const auto& [tile, positions] : other.tiles) tiles[tile].add(positions);
  // Checked again after merging, since two parts within the limit can exceed it together: 600 and
  // 600 distinct tiles make 1,200.
  if (tiles.size() > kMaxTiles) {
    given_up = true;
    tiles.clear();
  }
}

std::vector<TileRow> per_tile_quality_rows(const TileAccum& accum) {
  std::vector<TileRow> rows;
  if (accum.given_up || accum.tiles.empty()) return rows;
  // Tiles in number order, all binned to the longest read of any.
  std::map<int64_t, BinnedPositions<TileScores>> tiles(accum.tiles.begin(), accum.tiles.end());
  size_t longest = 0;
  for (const auto& entry : tiles) longest = std::max(longest, entry.second.longest());
  std::vector<PositionSpan> spans;
  std::vector<std::vector<double>> means;  // per tile, per group
  for (auto& [tile, positions] : tiles) {
    // Brings the tiles to one common length, so that group g means the same span in each of them.
    positions.reach(longest);
    std::vector<double> tile_means;
    positions.for_each_group([&](const PositionSpan& span, const TileScores& scores) {
      // Spans are taken from the first tile only: means stays empty until that tile is done.
      if (means.empty()) spans.push_back(span);
      // As in FastQC, a tile without bases here has a mean of 0, which
      // also enters the mean of the tiles.
      tile_means.push_back(scores.bases == 0 ? 0.0
                                             : static_cast<double>(scores.sum) /
                                                   static_cast<double>(scores.bases));
    });
    means.push_back(std::move(tile_means));
  }
  std::vector<double> average(spans.size(), 0.0);
  for (size_t g = 0; g < spans.size(); ++g) {
    for (const auto& tile_means : means) average[g] += tile_means[g];
    // Tile means of 30, 36 and 0 average 22, giving deviations of 8, 14 and -22.
    average[g] /= static_cast<double>(means.size());
  }
  // Follows the map's order, in which means was filled.
  size_t t = 0;
  for (const auto& entry : tiles) {
    const std::string tile = std::to_string(entry.first);
    for (size_t g = 0; g < spans.size(); ++g)
      rows.push_back({tile, static_cast<int>(spans[g].first), means[t][g] - average[g],
                      static_cast<int>(spans[g].last)});
    ++t;
  }
  return rows;
}

}  // namespace tolp_internal
