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

namespace tolp_internal {

constexpr size_t kAdapterKmerLength = 12;

struct AdapterKmer {
  const char* name;
  const char* kmer;
};

inline constexpr std::array<AdapterKmer, 5> kAdapterKmers = {{
    {"Illumina Universal Adapter", "AGATCGGAAGAG"},
    {"Nextera Transposase Sequence", "CTGTCTCTTATA"},
    {"Illumina Small RNA 3' Adapter", "TGGAATTCTCGG"},
    {"Poly-A", "AAAAAAAAAAAA"},
    {"Poly-G", "GGGGGGGGGGGG"},
}};

struct AdapterAccum {
  // Per adapter and 0-based position: reads whose first k-mer starts there.
  std::array<std::vector<uint64_t>, kAdapterKmers.size()> first_starts;
  uint64_t reads = 0;
  size_t longest = 0;  // longest read seen

  // Upper- and lower-case bases are alike; any other byte breaks a k-mer.
  void add_read(std::string_view sequence);
  void add(const AdapterAccum& other);
};

struct AdapterContentRow {
  int position;         // 1-based
  const char* adapter;  // name in kAdapterKmers
  double fraction;      // of the reads
};

// By position, then in the order of kAdapterKmers; positions 1 to the
// longest read, none without reads.
std::vector<AdapterContentRow> adapter_content_rows(const AdapterAccum& accum);

}  // namespace tolp_internal

#endif
