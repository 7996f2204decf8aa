// The first records of a run, read apart from the run itself: what adapter
// detection looks at before the run trims with what it found.
#ifndef TOLP_OPS_READ_SAMPLE_H
#define TOLP_OPS_READ_SAMPLE_H

#include <cstddef>
#include <string>
#include <vector>

namespace tolp_internal {

// Records adapter detection reads from each input. With inserts like those
// of ordinary libraries (one pair in ten reading through) this gives
// thousands of adapter tails, and an adapter in 0.1 % of reads still shows in
// a hundred; chance 12-mer hits stay near one. It costs about 30 MB of
// sequence for a pair of 150-base mates and well under a second to read,
// even from gzip.
constexpr size_t kDetectionRecords = 100000;
// Bases a sample holds of each input at most, whatever its reads' length:
// 100,000 reads of up to 320 bases, or fewer long reads, so that a run of
// long reads does not hold its first 100,000 whole in memory to look at
// their ends.
constexpr size_t kDetectionBases = size_t{32} << 20;

// Sequences only, upper case (bytes other than letters kept as read), one
// vector per input; every vector has the same length.
struct ReadSample {
  std::vector<std::vector<std::string>> mates;
};

// Up to `max_records` records of every input in lock-step, through the
// engine's own readers (FASTQ plain, gzip or Zstandard, .tolp files, .mem
// keys of the in-memory store), stopping at the end of the shortest input
// or before the record that would take an input past `max_bases`.
// Opening and format failures throw the engine's usual errors
// (core/errors.h). Inputs are opened even when `max_records` is 0.
ReadSample read_sample(const std::vector<std::string>& inputs, size_t max_records,
                       size_t max_bases = kDetectionBases);

// Whether the start of `path` can be read a second time after a sample was
// taken from it: true for .mem keys and regular files; false for pipes,
// FIFOs, sockets, terminals and other character devices, for a path that
// does not exist, and for standard input and any other path that names an
// open descriptor (/dev/stdin, /dev/fd/N, /proc/self/fd/N) whatever it is
// connected to: whether opening such a path again starts over or goes on
// from where the first reader stopped depends on the system.
bool can_read_twice(const std::string& path);

}  // namespace tolp_internal

#endif
