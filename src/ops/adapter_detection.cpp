#include "ops/adapter_detection.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/isolated_for.h"
#include "core/read.h"
#include "ops/adapter_consensus.h"
#include "ops/de_novo_adapter.h"
#include "ops/kmer_scan.h"
#include "ops/known_sequences.h"
#include "ops/preprocess_trim.h"

namespace tolp_internal {

namespace {

struct Agreement {
  const KnownSequence* adapter = nullptr;
  size_t bases = 0;        // compared: the shorter of the two
  size_t differences = 0;  // among them
};

// Every read-through adapter that `sequence` agrees with, best first.
std::vector<Agreement> agreements(const std::string& sequence) {
  std::vector<Agreement> found;
  for (const KnownSequence& known : known_sequences()) {
    if (!known.read_through_adapter) continue;
    const std::string_view adapter(known.sequence);
    const size_t bases = std::min(sequence.size(), adapter.size());
    if (bases < kDetectionKmer) continue;
    size_t differences = 0;
    for (size_t j = 0; j < bases; ++j) differences += sequence[j] != adapter[j];
    if (differences <= bases / 10) found.push_back({&known, bases, differences});
  }
  std::stable_sort(found.begin(), found.end(), [](const Agreement& a, const Agreement& b) {
    return a.bases != b.bases ? a.bases > b.bases : a.differences < b.differences;
  });
  return found;
}

const KnownSequence* unique_best(const std::vector<Agreement>& found) {
  if (found.empty()) return nullptr;
  if (found.size() > 1 && found[1].bases == found[0].bases &&
      found[1].differences == found[0].differences)
    return nullptr;
  return found[0].adapter;
}

// The detection of `sequence` by `method`, named when it is a known
// adapter. The reads show as much of an adapter as their tails reach: a
// known one continues as the table has it.
DetectedAdapter detected(std::string sequence, const char* method, uint64_t reads) {
  DetectedAdapter adapter;
  const KnownSequence* known = unique_best(agreements(sequence));
  if (known) {
    adapter.known_name = known->name;
    const std::string_view rest =
        std::string_view(known->sequence)
            .substr(std::min(sequence.size(), std::string_view(known->sequence).size()));
    sequence += rest;
  }
  if (sequence.size() > kMaxDetectedAdapter) sequence.resize(kMaxDetectedAdapter);
  adapter.sequence = std::move(sequence);
  adapter.method = method;
  adapter.reads = reads;
  return adapter;
}

DetectedAdapter none() {
  DetectedAdapter adapter;
  adapter.method = "none";
  return adapter;
}

void assign_upper_case(std::string& to, const std::string& from) {
  to.assign(from);
  for (char& c : to)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// Pairs one task of the overlap search takes: enough to outweigh the
// task's cost, few enough to spread 100,000 pairs over many threads.
constexpr size_t kOverlapTaskPairs = 2048;

// What each mate reads past the insert, in the pairs whose mates overlap
// (read_through_length, the test the trimmer cuts by). The search, most of
// detection's time, runs on oneTBB's threads; each pair's result has its
// own place, so the tails are the same on any number of threads.
std::array<std::vector<std::string_view>, 2> read_through_tails(
    const std::vector<std::string>& mate1, const std::vector<std::string>& mate2) {
  const std::array<const std::vector<std::string>*, 2> mates = {&mate1, &mate2};
  const size_t pairs = std::min(mate1.size(), mate2.size());
  std::vector<size_t> inserts(pairs);
  isolated_parallel_for((pairs + kOverlapTaskPairs - 1) / kOverlapTaskPairs, [&](size_t task) {
    std::array<tolp::Read, 2> pair;
    const size_t end = std::min(pairs, (task + 1) * kOverlapTaskPairs);
    for (size_t i = task * kOverlapTaskPairs; i < end; ++i) {
      for (size_t m = 0; m < 2; ++m) assign_upper_case(pair[m].sequence, (*mates[m])[i]);
      inserts[i] = read_through_length(pair[0], pair[1]);
    }
  });
  std::array<std::vector<std::string_view>, 2> tails;
  for (size_t i = 0; i < pairs; ++i) {
    if (inserts[i] == TrimPlan::kNone) continue;
    for (size_t m = 0; m < 2; ++m) {
      const std::string& read = (*mates[m])[i];
      if (read.size() >= inserts[i] + kMinReadThroughTail)
        tails[m].push_back(std::string_view(read).substr(inserts[i]));
    }
  }
  return tails;
}

bool from_overlap(const std::vector<std::string_view>& tails, DetectedAdapter& adapter) {
  if (tails.size() < kMinReadThroughTails) return false;
  Consensus consensus = consensus_of(tails, kMaxDetectedAdapter);
  if (consensus.bases.size() < kMinDetectedAdapter) return false;
  // Mates that run into a poly-A or poly-G tail rather than an adapter:
  // those runs are the poly-A and poly-G steps' to trim, and as an
  // adapter they would cut reads at every chance run.
  if (is_low_complexity(kmer_code(consensus.bases.data(), kDetectionKmer))) return false;
  adapter = detected(std::move(consensus.bases), "overlap", tails.size());
  return true;
}

// The start k-mers of the read-through adapters, each once (the TruSeq and
// Nextera adapters of read 1 and read 2 share theirs).
std::vector<uint32_t> known_start_kmers() {
  std::vector<uint32_t> codes;
  for (const KnownSequence& known : known_sequences()) {
    if (!known.read_through_adapter) continue;
    const uint32_t code = kmer_code(known.sequence, kDetectionKmer);
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return codes;
}

// The best supported known adapter whose start k-mer is in enough reads.
bool from_known(const std::vector<std::string>& reads, DetectedAdapter& adapter) {
  static const std::vector<uint32_t> codes = known_start_kmers();
  const std::vector<std::vector<KmerHit>> hits = first_kmer_hits(reads, reads.size(), codes);
  const size_t needed = reads_needed(kKnownMinReads, kKnownMinShare, reads.size());
  const std::vector<KmerHit>* best = nullptr;
  Consensus best_consensus;
  for (const std::vector<KmerHit>& start_hits : hits) {
    if (start_hits.size() < needed || (best && start_hits.size() <= best->size())) continue;
    // Hits of a k-mer that genomic sequence shares with an adapter are
    // followed by that sequence, not by the adapter's.
    Consensus consensus = consensus_of(tails_from_hits(reads, start_hits), kMaxDetectedAdapter);
    if (agreements(consensus.bases).empty()) {
      // An adapter that begins like a known one and goes on otherwise (an
      // older kit's, a custom one) is taken on the rules for an unknown
      // adapter: varying bases before the k-mer, the same ones after it.
      std::string other =
          adapter_around(reads, reads.size(), start_hits, kMaxDetectedAdapter, true);
      if (other.empty() || other.compare(0, kDetectionKmer, consensus.bases, 0, kDetectionKmer) != 0)
        continue;
      consensus.bases = std::move(other);
    }
    best = &start_hits;
    best_consensus = std::move(consensus);
  }
  if (!best) return false;
  adapter = detected(std::move(best_consensus.bases), "known", best->size());
  return true;
}

bool from_kmers(const std::vector<std::string>& reads, DetectedAdapter& adapter) {
  std::string sequence = de_novo_adapter(reads, kMaxDetectedAdapter);
  if (sequence.size() < kMinDetectedAdapter) return false;
  const uint32_t code = kmer_code(sequence.data(), kDetectionKmer);
  const size_t reads_showing = first_kmer_hits(reads, reads.size(), {code})[0].size();
  adapter = detected(std::move(sequence), "kmer", reads_showing);
  return true;
}

}  // namespace

std::string known_adapter_name(const std::string& sequence) {
  const KnownSequence* known = unique_best(agreements(sequence));
  return known ? known->name : "";
}

std::vector<DetectedAdapter> detect_adapters(const ReadSample& sample) {
  const size_t mates = sample.mates.size();
  std::vector<DetectedAdapter> adapters(mates, none());
  std::vector<bool> settled(mates, false);
  if (mates == 2) {
    const auto tails = read_through_tails(sample.mates[0], sample.mates[1]);
    for (size_t m = 0; m < 2; ++m) settled[m] = from_overlap(tails[m], adapters[m]);
  }
  // Each mate on its own, side by side: each writes only its own result.
  isolated_parallel_for(mates, [&](size_t m) {
    if (settled[m]) return;
    const std::vector<std::string>& reads = sample.mates[m];
    if (!from_known(reads, adapters[m])) from_kmers(reads, adapters[m]);
  });
  return adapters;
}

}  // namespace tolp_internal
