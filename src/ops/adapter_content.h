// Adapter content per position, as FastQC measures it: for each known
// adapter, the share of reads in which its 12-base k-mer starts at or
// before a position. A read counts once per adapter, at the first place
// the k-mer starts; shares are of every read of the end, so they only grow
// along the read.
#ifndef TOLP_OPS_ADAPTER_CONTENT_H
#define TOLP_OPS_ADAPTER_CONTENT_H

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ops/binned_positions.h"

namespace tolp_internal {

constexpr size_t kAdapterKmerLength = 12;

struct AdapterKmer {
  const char* name;
  const char* kmer;
};

// FastQC's adapters in its order, then runs of A and G (as among the
// possible sources of over-represented sequences, ops/known_sequences.h).
inline constexpr std::array<AdapterKmer, 7> kAdapterKmers = {{
    {"Illumina Universal Adapter", "AGATCGGAAGAG"},
    {"Illumina Small RNA 3' Adapter", "TGGAATTCTCGG"},
    {"Illumina Small RNA 5' Adapter", "GATCGTCGGACT"},
    {"Nextera Transposase Sequence", "CTGTCTCTTATA"},
    {"SOLID Small RNA Adapter", "CGCCTTGGCCGT"},
    {"Poly-A", "AAAAAAAAAAAA"},
    {"Poly-G", "GGGGGGGGGGGG"},
}};

// The adapters of FastQC's own module, which its flag is judged by: the
// first five of kAdapterKmers.
constexpr size_t kFastqcAdapters = 5;
inline bool is_fastqc_adapter(std::string_view name) {
  for (size_t i = 0; i < kFastqcAdapters; ++i)
    if (name == kAdapterKmers[i].name) return true;
  return false;
}

// Per adapter: reads whose first k-mer starts at a position (or in a bin).
struct AdapterStarts {
  std::array<uint64_t, kAdapterKmers.size()> reads{};

  AdapterStarts& operator+=(const AdapterStarts& other);
};

struct AdapterAccum {
  BinnedPositions<AdapterStarts> first_starts;  // positions 1 to the longest read
  uint64_t reads = 0;

  // Upper- and lower-case bases are alike; any other byte breaks a k-mer.
  void add_read(std::string_view sequence);
  void add(const AdapterAccum& other);
};

// A row covers the positions `position` to `position_end` (1-based), as
// the rows of the summary do (ops/summary_accum.h); its share is of the
// reads whose k-mer starts at or before `position_end`.
struct AdapterContentRow {
  int position;
  const char* adapter;  // name in kAdapterKmers
  double fraction;      // of the reads
  int position_end;
};

// By position, then in the order of kAdapterKmers; positions 1 to the
// longest read, none without reads.
std::vector<AdapterContentRow> adapter_content_rows(const AdapterAccum& accum);

}  // namespace tolp_internal

#endif
