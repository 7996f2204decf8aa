#include "ops/known_sequences.h"

#include <algorithm>

#include "core/sequence.h"

namespace tolp_internal {

const std::vector<KnownSequence>& known_sequences() {
  static const std::vector<KnownSequence> table = {
      // Read 1 and read 2 read-through into the TruSeq adapters.
      {"TruSeq Adapter, Read 1", "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC", true},
      {"TruSeq Adapter, Read 2", "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT", true},
      // The P5 end with the read 1 sequencing primer site.
      {"TruSeq Universal Adapter", "AATGATACGGCGACCACCGAGATCTACACTCTTTCCCTACACGACGCTCTTCCGATCT"},
      // Read-through into the Nextera (and Nextera XT, Illumina DNA Prep)
      // transposase adapters, and the adapters themselves.
      {"Nextera Adapter, Read 1", "CTGTCTCTTATACACATCTCCGAGCCCACGAGAC", true},
      {"Nextera Adapter, Read 2", "CTGTCTCTTATACACATCTGACGCTGCCGACGA", true},
      {"Nextera Transposase Sequence 1", "TCGTCGGCAGCGTCAGATGTGTATAAGAGACAG"},
      {"Nextera Transposase Sequence 2", "GTCTCGTGGGCTCGGAGATGTGTATAAGAGACAG"},
      {"Illumina Small RNA 3' Adapter", "TGGAATTCTCGGGTGCCAAGG", true},
      {"Illumina Small RNA 5' Adapter", "GTTCAGAGTTCTACAGTCCGACGATC"},
      {"Poly-A", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
      {"Poly-G", "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG"},
  };
  return table;
}

namespace {

// Length of the longest stretch of `a` that also occurs in `b`.
size_t longest_common_stretch(std::string_view a, std::string_view b) {
  std::vector<size_t> previous(b.size() + 1, 0), current(b.size() + 1, 0);
  size_t best = 0;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : 0;
      best = std::max(best, current[j]);
    }
    std::swap(previous, current);
  }
  return best;
}

size_t match_length(std::string_view read, std::string_view known) {
  if (read.size() < kSourceMatchLength)
    return known.find(read) != std::string_view::npos ? read.size() : 0;
  const size_t stretch = longest_common_stretch(read, known);
  return stretch >= kSourceMatchLength ? stretch : 0;
}

}  // namespace

std::string possible_source(std::string_view sequence) {
  if (sequence.empty()) return "";
  std::string upper(sequence);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::string reverse = tolp::reverse_complement(upper);
  const char* best_name = "";
  size_t best = 0;
  for (const KnownSequence& known : known_sequences()) {
    const size_t length =
        std::max(match_length(upper, known.sequence), match_length(reverse, known.sequence));
    if (length > best) {
      best = length;
      best_name = known.name;
    }
  }
  return best_name;
}

}  // namespace tolp_internal
