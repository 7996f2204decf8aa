// Which 3' adapter each mate of a run carries, told from a sample of its
// first reads (ops/read_sample.h) before the run trims with it. Three
// methods, tried in this order for each mate:
//  - "overlap" (pairs only): pairs whose mates overlap show an insert
//    shorter than the reads, and what each mate reads past the insert is
//    its adapter; the consensus of these tails is the adapter, whatever it
//    is.
//  - "known": reads that hold the first 12 bases of a read-through adapter
//    of ops/known_sequences.h, extended by the consensus of what follows in
//    those reads; that consensus must agree with a table adapter (genomic
//    sequence that shares the 12 bases goes on differently), and tells
//    adapters with the same start apart.
//  - "kmer": an adapter no table knows, from the k-mers the reads share
//    (ops/de_novo_adapter.h).
// A mate that none of them settles gets "none" and no sequence. Detection
// depends on the sample alone, not on the number of threads.
#ifndef TOLP_OPS_ADAPTER_DETECTION_H
#define TOLP_OPS_ADAPTER_DETECTION_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ops/read_sample.h"

namespace tolp_internal {

// The trimmer aligns at most 64 bases of an adapter (one machine word per
// read base, kMaxAlignedAdapter of ops/preprocess_adapter.h), so a longer
// consensus would be cut there anyway.
constexpr size_t kMaxDetectedAdapter = 64;

struct DetectedAdapter {
  // A, C, G, T, at most kMaxDetectedAdapter bases; empty = none found. As
  // far as the reads agree on it; a known adapter of which they show less
  // than the table has goes on as the table has it.
  std::string sequence;
  std::string known_name;  // the read-through adapter of known_sequences() it is, or ""
  std::string method;      // "overlap", "known", "kmer" or "none"
  uint64_t reads = 0;      // sampled reads of this mate that showed it
};

// Pairs (overlap): a tail counts when the insert is shorter than the mate
// by at least this many bases; fewer are too short to say much and are
// often just the ends of an overlap found a few bases off.
constexpr size_t kMinReadThroughTail = 8;
// Tails a mate needs for its overlap consensus to stand: below this a few
// pairs that overlap by chance (low-complexity reads) could make one up.
constexpr size_t kMinReadThroughTails = 20;
// Known adapters: reads holding the adapter's first 12 bases, at least this
// many and this share of the sampled reads. Chance hits of one 12-mer are
// near one in 100,000 reads of 150 bases (and grow with the sample, hence
// the share); twenty hits are far beyond chance, while a library where
// only 0.02 % of reads run into the adapter still gets it trimmed.
constexpr size_t kKnownMinReads = 20;
constexpr double kKnownMinShare = 1e-4;
// The shortest consensus taken as an adapter, as long as the k-mer the
// other methods start from: fewer bases occur by chance at too many read
// ends to tell an adapter, and a shorter read-through consensus means the
// tails disagree early, as tails of chance overlaps do.
constexpr size_t kMinDetectedAdapter = 12;

// One entry per mate of `sample`. Two mates are treated as a pair; one, or
// more than two, each on its own.
std::vector<DetectedAdapter> detect_adapters(const ReadSample& sample);

// The read-through adapter of known_sequences() that `sequence` is: it and
// the adapter agree over the shorter of the two, which is at least 12 bases,
// with at most one base in ten differing; the one agreeing over the most
// bases (then with the fewest differences) wins. "" when none agrees or
// two tie.
std::string known_adapter_name(const std::string& sequence);

}  // namespace tolp_internal

#endif
