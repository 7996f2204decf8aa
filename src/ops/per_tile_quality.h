// Quality per flow-cell tile, as FastQC measures it: every tenth read (by
// read number: the 10th, 20th, ...) is counted under the tile in its name,
// and a tile's figure at a position is its mean score there minus the mean
// of all tiles' means there (a tile without bases there, its reads being
// shorter, counts as a mean of 0, as in FastQC). The tile is the fifth
// colon-separated field of the name line (comment included, as FastQC
// reads it) of @instrument:run:flowcell:lane:tile:x:y, or the third of the
// older five- and six-field names, and must be an integer. As in FastQC,
// the table is left empty when a counted read has no such tile, or when
// more than kMaxTiles tiles turn up; so its memory stays within kMaxTiles
// times that of one per-position table (about 16 KB per tile for reads up
// to 1,000 bases, per thread and read end).
#ifndef TOLP_OPS_PER_TILE_QUALITY_H
#define TOLP_OPS_PER_TILE_QUALITY_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ops/binned_positions.h"

namespace tolp_internal {

constexpr size_t kMaxTiles = 1001;
constexpr uint64_t kTileSampleEvery = 10;

// The tile of a read name, or nothing.
std::optional<int64_t> illumina_tile(std::string_view name);

struct TileScores {
  uint64_t sum = 0;
  uint64_t bases = 0;

  TileScores& operator+=(const TileScores& other) {
    sum += other.sum;
    bases += other.bases;
    return *this;
  }
};

struct TileAccum {
  std::unordered_map<int64_t, BinnedPositions<TileScores>> tiles;
  bool given_up = false;  // a counted read without a tile, or too many tiles

  // Read number `index` of the end; only every kTileSampleEvery-th counts.
  void add_read(uint64_t index, std::string_view name, std::string_view quality, int offset);
  void add(const TileAccum& other);
};

struct TileRow {
  std::string tile;
  int position;
  double deviation;
  int position_end;
};

// By tile (as a number), then position: every tile has a row for each
// position group of the longest counted read. None when the accumulator
// gave up.
std::vector<TileRow> per_tile_quality_rows(const TileAccum& accum);

}  // namespace tolp_internal

#endif
