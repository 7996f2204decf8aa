// An adapter that no table knows, found from the reads alone: of the
// k-mers that most reads share, the first whose preceding bases vary from
// read to read while the bases that follow it do not.
//
// An adapter is preceded by the ends of many different inserts and
// followed by itself up to the read's end; a k-mer of an abundant
// transcript, a repeat or a tandem array has the same bases on both sides
// in every read. Two kinds of sequence mimic that locally: poly-A tails
// and the poly-G of two-colour instruments also follow varying inserts, so
// low-complexity k-mers never count; and the start of a repeat that lies
// in many places of a genome (a transposon) follows varying flanks too,
// but reads also begin inside such a repeat, while no read begins inside
// an adapter: every read begins with its insert.
#ifndef TOLP_OPS_DE_NOVO_ADAPTER_H
#define TOLP_OPS_DE_NOVO_ADAPTER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ops/kmer_scan.h"

namespace tolp_internal {

// Reads whose k-mers are counted: the first ones of the sample. At the
// 1 % a candidate needs that is still 100 reads, plenty for its context,
// while counting stays within about 10 MB and 15 ms for reads of 150 bases.
constexpr size_t kDeNovoReads = 10000;
// Share of the counted reads, and least number of them, that must hold the
// k-mer: an adapter present in fewer reads costs little left in them, and
// below this genomic repeats of every kind compete with it.
constexpr double kDeNovoMinShare = 0.01;
constexpr size_t kDeNovoMinReads = 20;
// K-mers tried as an adapter's start: those in at least this share of the
// reads of the most frequent k-mer, most frequent first. Where most inserts
// are far shorter than the reads, an adapter's first few dozen k-mers are
// in nearly the same reads (all that read 12 + j bases into it), and which
// of them comes first is down to miscalls; the first k-mer is never far
// below the best. The limit bounds the work where a transcript or repeat
// offers hundreds of k-mers of one frequency.
constexpr double kNearBestShare = 0.9;
constexpr size_t kMaxCandidates = 64;
// Bases before a candidate k-mer that may still agree across reads: a
// k-mer one or two bases into the adapter may be tried before the first
// one, and miscalls can make the insert's last base look alike in a small
// group of reads; the reported adapter starts where the agreement ends.
constexpr size_t kMaxStableLeft = 2;
// Bases after the k-mer that must agree across the reads: an adapter goes on
// as itself to the read's end, while a k-mer that occurs at two places of a
// genome or transcript (two different left contexts, as an adapter has)
// has two different right contexts too, and its consensus stops at once.
constexpr size_t kMinStableRight = 8;

// Reads that begin inside the candidate adapter (past its first base), as
// a share of the reads that hold its start, above which it is taken for a
// repeat: reads of 150 bases begin at any place of a repeat, so for a
// candidate of 20 bases about 6 % of them would and for one of 64 about
// 37 %, while for an adapter only chance or a damaged dimer makes one.
constexpr double kMaxStartingInside = 0.01;

// K-mers of homopolymer runs and their edges (8 or more bases of one kind),
// of two bases only (dinucleotide repeats, poly-A with an odd miscall, ...)
// and of tri- and tetranucleotide repeats.
bool is_low_complexity(uint32_t kmer_code);

// The adapter that starts within kMaxStableLeft bases before the k-mer of
// `hits` (of the first `read_count` reads) and goes on from there, by the
// rules above (at most `max_length` bases), or "" when it does not
// qualify. `reads_may_start_inside` skips the last rule, for a k-mer known
// to start adapters: a few damaged adapter dimers that begin inside the
// adapter are then no sign of a repeat.
std::string adapter_around(const std::vector<std::string>& reads, size_t read_count,
                           const std::vector<KmerHit>& hits, size_t max_length,
                           bool reads_may_start_inside);

// The adapter that `reads` show (at most `max_length` bases, A, C, G, T),
// or "" when none qualifies.
std::string de_novo_adapter(const std::vector<std::string>& reads, size_t max_length);

}  // namespace tolp_internal

#endif
