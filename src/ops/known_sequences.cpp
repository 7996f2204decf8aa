/*
 * Names the likely origin of a sequence by comparing it with a fixed table of oligos.
 * possible_source uppercases the sequence and passes it to best_hit with each oligo and its
 * reverse complement; best_hit slides the two along each other and lets best_on_diagonal measure
 * every alignment. The longest stretch over the whole table wins and is formatted with its
 * identity and length. Comparisons for "longer" are strict at each level, so the order of the
 * table, of the two strands and of the alignments decides ties. The table and its reverse
 * complements are built once and only read afterwards.
 */
#include "ops/known_sequences.h"

#include <algorithm>

#include "core/sequence.h"

namespace tolp_internal {

// Illumina's published oligos (5' to 3') under the names FastQC gives them
// as a possible source; where several oligos share a sequence, or one
// holds another, the name FastQC reports comes first. Our own additions
// follow: they name only what none of these matches.
const std::vector<KnownSequence>& known_sequences() {
  // Row order is part of the result, since a later row must give a strictly longer stretch to
  // replace an earlier one. Two rows with the same sequence, such as "Illumina Small RNA Adapter
  // 2" and "Illumina Small RNA 3' Adapter", always tie, so possible_source reports the first. The
  // same goes for reverse complements: "Illumina Multiplexing PCR Primer 2.01" read backwards is
  // exactly the sequence of "TruSeq Adapter, Read 1", so the primer's name wins. Keep the
  // sequences in upper case, because they are compared byte by byte with an uppercased read.
  static const std::vector<KnownSequence> table = {
      // Genomic DNA, single-end and paired-end oligos.
      {"Illumina Single End Adapter 1", "GATCGGAAGAGCTCGTATGCCGTCTTCTGCTTG"},
      {"Illumina Single End Adapter 2", "CAAGCAGAAGACGGCATACGAGCTCTTCCGATCT"},
      {"Illumina Single End PCR Primer 1", "AATGATACGGCGACCACCGAGATCTACACTCTTTCCCTACACGACGCTCTTCCGATCT"},
      {"Illumina Paired End Adapter 2", "GATCGGAAGAGCGGTTCAGCAGGAATGCCGAG"},
      {"Illumina Paired End PCR Primer 2", "CAAGCAGAAGACGGCATACGAGATCGGTCTCGGCATTCCTGCTGAACCGCTCTTCCGATCT"},
      // Gene expression (DpnII and NlaIII tags) and small RNA oligos.
      {"Illumina DpnII expression Adapter 1", "ACAGGTTCAGAGTTCTACAGTCCGAC"},
      {"Illumina DpnII expression PCR Primer 2", "AATGATACGGCGACCACCGACAGGTTCAGAGTTCTACAGTCCGA"},
      {"Illumina DpnII expression Sequencing Primer", "CGACAGGTTCAGAGTTCTACAGTCCGACGATC"},
      {"Illumina NlaIII expression Adapter 1", "ACAGGTTCAGAGTTCTACAGTCCGACATG"},
      {"Illumina NlaIII expression Sequencing Primer", "CCGACAGGTTCAGAGTTCTACAGTCCGACATG"},
      {"Illumina Small RNA Adapter 2", "TGGAATTCTCGGGTGCCAAGG"},
      // Multiplexing oligos and their index primers.
      {"Illumina Multiplexing PCR Primer 2.01", "GTGACTGGAGTTCAGACGTGTGCTCTTCCGATCT"},
      {"Illumina Multiplexing Index Sequencing Primer", "GATCGGAAGAGCACACGTCTGAACTCCAGTCAC"},
      {"Illumina PCR Primer Index 1", "CAAGCAGAAGACGGCATACGAGATCGTGATGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 2", "CAAGCAGAAGACGGCATACGAGATACATCGGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 3", "CAAGCAGAAGACGGCATACGAGATGCCTAAGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 4", "CAAGCAGAAGACGGCATACGAGATTGGTCAGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 5", "CAAGCAGAAGACGGCATACGAGATCACTGTGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 6", "CAAGCAGAAGACGGCATACGAGATATTGGCGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 7", "CAAGCAGAAGACGGCATACGAGATGATCTGGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 8", "CAAGCAGAAGACGGCATACGAGATTCAAGTGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 9", "CAAGCAGAAGACGGCATACGAGATCTGATCGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 10", "CAAGCAGAAGACGGCATACGAGATAAGCTAGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 11", "CAAGCAGAAGACGGCATACGAGATGTAGCCGTGACTGGAGTTC"},
      {"Illumina PCR Primer Index 12", "CAAGCAGAAGACGGCATACGAGATTACAAGGTGACTGGAGTTC"},
      // TruSeq small RNA primers with their index.
      {"Illumina RNA RT Primer", "GCCTTGGCACCCGAGAATTCCA"},
      {"Illumina RNA PCR Primer", "AATGATACGGCGACCACCGAGATCTACACGTTCAGAGTTCTACAGTCCGA"},
      {"RNA PCR Primer, Index 1", "CAAGCAGAAGACGGCATACGAGATCGTGATGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 2", "CAAGCAGAAGACGGCATACGAGATACATCGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 3", "CAAGCAGAAGACGGCATACGAGATGCCTAAGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 4", "CAAGCAGAAGACGGCATACGAGATTGGTCAGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 5", "CAAGCAGAAGACGGCATACGAGATCACTGTGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 6", "CAAGCAGAAGACGGCATACGAGATATTGGCGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 7", "CAAGCAGAAGACGGCATACGAGATGATCTGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 8", "CAAGCAGAAGACGGCATACGAGATTCAAGTGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 9", "CAAGCAGAAGACGGCATACGAGATCTGATCGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 10", "CAAGCAGAAGACGGCATACGAGATAAGCTAGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 11", "CAAGCAGAAGACGGCATACGAGATGTAGCCGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 12", "CAAGCAGAAGACGGCATACGAGATTACAAGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 13", "CAAGCAGAAGACGGCATACGAGATTTGACTGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 14", "CAAGCAGAAGACGGCATACGAGATGGAACTGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 15", "CAAGCAGAAGACGGCATACGAGATTGACATGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 16", "CAAGCAGAAGACGGCATACGAGATGGACGGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 17", "CAAGCAGAAGACGGCATACGAGATCTCTACGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 18", "CAAGCAGAAGACGGCATACGAGATGCGGACGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 19", "CAAGCAGAAGACGGCATACGAGATTTTCACGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 20", "CAAGCAGAAGACGGCATACGAGATGGCCACGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 21", "CAAGCAGAAGACGGCATACGAGATCGAAACGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 22", "CAAGCAGAAGACGGCATACGAGATCGTACGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 23", "CAAGCAGAAGACGGCATACGAGATCCACTCGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 24", "CAAGCAGAAGACGGCATACGAGATGCTACCGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 25", "CAAGCAGAAGACGGCATACGAGATATCAGTGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 26", "CAAGCAGAAGACGGCATACGAGATGCTCATGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 27", "CAAGCAGAAGACGGCATACGAGATAGGAATGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 28", "CAAGCAGAAGACGGCATACGAGATCTTTTGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 29", "CAAGCAGAAGACGGCATACGAGATTAGTTGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 30", "CAAGCAGAAGACGGCATACGAGATCCGGTGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 31", "CAAGCAGAAGACGGCATACGAGATATCGTGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 32", "CAAGCAGAAGACGGCATACGAGATTGAGTGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 33", "CAAGCAGAAGACGGCATACGAGATCGCCTGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 34", "CAAGCAGAAGACGGCATACGAGATGCCATGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 35", "CAAGCAGAAGACGGCATACGAGATAAAATGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 36", "CAAGCAGAAGACGGCATACGAGATTGTTGGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 37", "CAAGCAGAAGACGGCATACGAGATATTCCGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 38", "CAAGCAGAAGACGGCATACGAGATAGCTAGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 39", "CAAGCAGAAGACGGCATACGAGATGTATAGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 40", "CAAGCAGAAGACGGCATACGAGATTCTGAGGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 41", "CAAGCAGAAGACGGCATACGAGATGTCGTCGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 42", "CAAGCAGAAGACGGCATACGAGATCGATTAGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 43", "CAAGCAGAAGACGGCATACGAGATGCTGTAGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 44", "CAAGCAGAAGACGGCATACGAGATATTATAGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 45", "CAAGCAGAAGACGGCATACGAGATGAATGAGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 46", "CAAGCAGAAGACGGCATACGAGATTCGGGAGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 47", "CAAGCAGAAGACGGCATACGAGATCTTCGAGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      {"RNA PCR Primer, Index 48", "CAAGCAGAAGACGGCATACGAGATTGCCGAGTGACTGGAGTTCCTTGGCACCCGAGAATTCCA"},
      // TruSeq adapters with their (six-base) index.
      {"TruSeq Adapter, Index 1", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACATCACGATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 2", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACCGATGTATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 3", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACTTAGGCATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 4", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACTGACCAATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 5", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACACAGTGATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 6", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACGCCAATATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 7", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACCAGATCATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 8", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACACTTGAATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 9", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACGATCAGATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 10", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACTAGCTTATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 11", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACGGCTACATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 12", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACCTTGTAATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 13", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACAGTCAAATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 14", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACAGTTCCATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 15", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACATGTCAATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 16", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACCCGTCCATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 18", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACGTCCGCATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 19", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACGTGAAAATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 20", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACGTGGCCATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 21", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACGTTTCGATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 22", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACCGTACGATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 23", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACGAGTGGATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 25", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACACTGATATCTCGTATGCCGTCTTCTGCTTG"},
      {"TruSeq Adapter, Index 27", "GATCGGAAGAGCACACGTCTGAACTCCAGTCACATTCCTATCTCGTATGCCGTCTTCTGCTTG"},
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
  // The table is a function-local static, so the reference stays valid for callers that keep it,
  // and the first call builds it even during another static's initialization.
  return table;
}

namespace {

// Length 0 means that nothing was found, which lets a fresh Hit serve as the starting value for a
// search of the longest one.
struct Hit {
  // Counts the mismatch inside the stretch too, so the matching bases are length minus mismatches.
  size_t length = 0;      // bases of the stretch
  // Either 0 or 1, as a second mismatch closes the stretch.
  size_t mismatches = 0;  // among them
};

// The longest stretch on one diagonal (read base i against known base
// i + offset) with at most one mismatch: a second mismatch ends the
// stretch before it and starts the next one after it. A mismatch after
// the stretch's last match still counts against it.
void best_on_diagonal(std::string_view read, std::string_view known, std::ptrdiff_t offset,
                      Hit& best) {
  // The part of the read that lies over the known sequence. With a read of 50 bases, a known
  // sequence of 33 and offset -10, from is 10 and to is min(50, 43) = 43, so i + offset runs from
  // 0 to 32 and neither index leaves its string.
  const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, -offset);
  const std::ptrdiff_t to =
      std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(read.size()),
                               static_cast<std::ptrdiff_t>(known.size()) - offset);
  // Keeps a stretch only if it is longer than kSourceMatchLength and longer than the best so far.
  // That best is carried over from the earlier diagonals, so the first of several equally long
  // stretches stays. The length is taken as signed because an empty stretch has end = start - 1,
  // which gives 0.
  auto consider = [&best](std::ptrdiff_t start, std::ptrdiff_t end, size_t mismatches) {
    const std::ptrdiff_t length = end - start + 1;
    if (length > static_cast<std::ptrdiff_t>(kSourceMatchLength) &&
        static_cast<size_t>(length) > best.length)
      best = {static_cast<size_t>(length), mismatches};
  };
  // Here end is the last matching base, inclusive, and one before start while nothing has matched
  // yet.
  std::ptrdiff_t start = from, end = from - 1;
  size_t mismatches = 0;
  for (std::ptrdiff_t i = from; i < to; ++i) {
    if (read[i] == known[i + offset]) {
      // Only a match moves the end, so a mismatch becomes part of the stretch's length only once a
      // later base matches.
      end = i;
      continue;
    }
    // The first mismatch is tolerated and the scan goes on. Take an overlap of bases 0 to 59 with
    // mismatches at 10, 40 and 45: the one at 40 is the second, so bases 0 to 39 are offered as 40
    // bases with 1 mismatch. The next stretch starts at 41, tolerates the mismatch at 45 and is
    // offered after the loop as 19 bases.
    if (++mismatches < 2) continue;
    // The mismatch at i has already been counted but lies outside the stretch, hence the minus
    // one.
    consider(start, end, mismatches - 1);
    // The new stretch starts after the second mismatch and does not reach back to the bases behind
    // the first one. This is what makes the result depend on the direction of the scan.
    start = i + 1;
    end = i;
    mismatches = 0;
  }
  // The last stretch runs to the end of the overlap with no second mismatch to close it, so it has
  // to be offered here. An overlap that matched throughout is offered only by this call.
  consider(start, end, mismatches);
}

// The best stretch between one read and one oligo in the given orientation, or length 0 if there
// is none. The caller has to pass the reverse complement separately.
Hit best_hit(std::string_view read, std::string_view known) {
  Hit best;
  // Reads below the minimum length could never yield a long enough stretch, so they count only
  // when the whole read occurs in the oligo without a mismatch. Such a hit is therefore always
  // reported as 100%.
  if (read.size() < kSourceMatchLength) {
    if (known.find(read) != std::string_view::npos) best.length = read.size();
    return best;
  }
  // The smallest overlap that consider can accept. It is signed because the offsets below start
  // under zero for reads longer than this, where unsigned arithmetic would wrap.
  const std::ptrdiff_t shortest = static_cast<std::ptrdiff_t>(kSourceMatchLength) + 1;
  // At the first offset the read's last `shortest` bases lie on the oligo's start, and at the last
  // one the read's start lies on the oligo's last `shortest` bases. Diagonals further out overlap
  // by fewer bases and could not add a hit.
  for (std::ptrdiff_t offset = shortest - static_cast<std::ptrdiff_t>(read.size());
       offset <= static_cast<std::ptrdiff_t>(known.size()) - shortest; ++offset)
    best_on_diagonal(read, known, offset, best);
  return best;
}

}  // namespace

// Returns the oligo's name with the identity and length of the match, or an empty string when
// nothing matches.
std::string possible_source(std::string_view sequence) {
  if (sequence.empty()) return "";
  std::string upper(sequence);
  // Only ASCII letters are changed, whatever the locale. Other characters stay as they are, and an
  // N equals no base of the table, so it counts as a mismatch.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The read is scanned from its first base against each oligo and the
  // oligo's reverse complement: which stretch a second mismatch cuts
  // depends on the direction.
  static const std::vector<std::string> reverses = [] {
    std::vector<std::string> oligos;
    // Pushed in table order, because the loop below pairs reverses[k] with table[k].
    for (const KnownSequence& known : known_sequences())
      oligos.push_back(tolp::reverse_complement(known.sequence));
    return oligos;
  }();
  const std::vector<KnownSequence>& table = known_sequences();
  const KnownSequence* best_known = nullptr;
  Hit best;
  for (size_t k = 0; k < table.size(); ++k) {
    // The oligo as written is tried before its reverse complement. Both map to the same name, so
    // the report does not tell which strand matched.
    for (std::string_view oligo :
         {std::string_view(table[k].sequence), std::string_view(reverses[k])}) {
      const Hit hit = best_hit(upper, oligo);
      // Length alone decides, not identity: a stretch of 40 bases with one mismatch beats a
      // perfect one of 39.
      if (hit.length > best.length) {
        best = hit;
        best_known = &table[k];
      }
    }
  }
  // best_known is set only together with a hit longer than 0, so past this point the division by
  // best.length is never by zero.
  if (best_known == nullptr) return "";
  // Integer division rounds down: 40 bases with 1 mismatch give 3900 / 40 = 97, reported as "(97%
  // over 40bp)", so 100% appears only for a stretch without a mismatch.
  const size_t percent = (best.length - best.mismatches) * 100 / best.length;
  return std::string(best_known->name) + " (" + std::to_string(percent) + "% over " +
         std::to_string(best.length) + "bp)";
}

}  // namespace tolp_internal
