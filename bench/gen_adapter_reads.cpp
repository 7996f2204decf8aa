// Paired reads for adapter and quality trimming benchmarks, seeded:
//   gen_adapter_reads OUT_PREFIX N_PAIRS [INSERT_MEAN] [INSERT_SD] [SEED]
// writes OUT_PREFIX_R1.fastq and OUT_PREFIX_R2.fastq (150 bases a read) and
// prints what it made (read-through pairs, low-quality tails, ...) as
// "key<TAB>value" lines on stdout.
//
// Inserts are normal (default mean 250, sd 80, at least 20). R1 is the insert
// followed by the TruSeq read 1 adapter, R2 the insert's reverse complement
// followed by the read 2 adapter; both continue with random bases, so a pair
// whose insert is shorter than the read runs into its adapters. Every read
// then gets what a sequencer adds:
//  - substitutions whose rate rises from 0.1 % at the first base to 1 % at
//    the last, the miscalled bases scoring lower;
//  - Phred+33 qualities that fall towards the 3' end;
//  - in 5 % of reads a 3' stretch of 10 to 60 bases of low quality (2 to 15),
//    where 5 % of the bases are miscalled;
//  - in 0.1 % of reads 2 to 8 N bases (quality 2);
//  - in 1 % of reads a poly-G tail of 10 to 70 bases at middling quality, as
//    two-colour instruments write when the signal is lost.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kReadLength = 150;
const std::string kAdapterR1 = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";
const std::string kAdapterR2 = "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT";

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

char complement(char b) {
  switch (b) {
    case 'A': return 'T';
    case 'C': return 'G';
    case 'G': return 'C';
    default: return 'A';
  }
}

struct Counts {
  long read_through_pairs = 0, adapter_bases = 0, low_quality_tails = 0, n_reads = 0,
       poly_g_tails = 0, substitutions = 0;
};

class ReadMaker {
 public:
  explicit ReadMaker(unsigned long seed) : rng_(seed) {}

  std::string random_bases(int n) {
    std::string s(n, 'A');
    for (char& c : s) c = "ACGT"[base_(rng_)];
    return s;
  }

  // Template (insert + adapter + random tail, cut to the read length) into a
  // read as the sequencer reports it: bases in `seq`, qualities in `qual`.
  void sequence(const std::string& insert, const std::string& adapter, std::string& seq,
                std::string& qual, Counts& counts) {
    seq = insert.substr(0, kReadLength);
    if (static_cast<int>(seq.size()) < kReadLength) seq += adapter;
    if (static_cast<int>(seq.size()) < kReadLength) seq += random_bases(kReadLength - seq.size());
    seq.resize(kReadLength);
    qual.resize(kReadLength);
    for (int p = 0; p < kReadLength; ++p) {
      const double x = static_cast<double>(p) / (kReadLength - 1);
      const double mean = 37 - 9 * x * x;
      qual[p] = phred(std::lround(mean + noise_(rng_)), 2, 41);
      if (unit_(rng_) < 0.001 + 0.009 * x) miscall(seq[p], qual[p], 8, 25, counts);
    }
    if (unit_(rng_) < 0.05) {
      ++counts.low_quality_tails;
      const int from = kReadLength - uniform(10, 60);
      for (int p = from; p < kReadLength; ++p) {
        qual[p] = phred(uniform(2, 15), 2, 15);
        if (unit_(rng_) < 0.05) miscall(seq[p], qual[p], 2, 15, counts);
      }
    }
    if (unit_(rng_) < 0.01) {
      ++counts.poly_g_tails;
      for (int p = kReadLength - uniform(10, 70); p < kReadLength; ++p) {
        seq[p] = 'G';
        qual[p] = phred(uniform(14, 32), 2, 41);
      }
    }
    if (unit_(rng_) < 0.001) {
      ++counts.n_reads;
      for (int k = uniform(2, 8); k > 0; --k) {
        const int p = uniform(0, kReadLength - 1);
        seq[p] = 'N';
        qual[p] = phred(2, 2, 2);
      }
    }
  }

  int insert_length(std::normal_distribution<double>& dist) {
    return std::max(20, static_cast<int>(std::lround(dist(rng_))));
  }

 private:
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  static char phred(long q, long lo, long hi) {
    return static_cast<char>(std::clamp(q, lo, hi) + 33);
  }

  // Replaces the base by one of the other three; the call scores lo..hi.
  void miscall(char& b, char& q, int lo, int hi, Counts& counts) {
    const char* others = b == 'A' ? "CGT" : b == 'C' ? "AGT" : b == 'G' ? "ACT" : "ACG";
    b = others[uniform(0, 2)];
    q = phred(std::min<long>(q - 33, uniform(lo, hi)), 2, 41);
    ++counts.substitutions;
  }

  std::mt19937_64 rng_;
  std::uniform_int_distribution<int> base_{0, 3};
  std::uniform_real_distribution<double> unit_{0, 1};
  std::normal_distribution<double> noise_{0, 3.5};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: gen_adapter_reads OUT_PREFIX N_PAIRS [INSERT_MEAN] [INSERT_SD] [SEED]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  const long pairs = std::atol(argv[2]);
  const double mean = argc > 3 ? std::atof(argv[3]) : 250;
  const double sd = argc > 4 ? std::atof(argv[4]) : 80;
  ReadMaker maker(argc > 5 ? std::strtoul(argv[5], nullptr, 10) : 7);
  std::normal_distribution<double> insert_length(mean, sd);
  File r1(std::fopen((prefix + "_R1.fastq").c_str(), "wb"));
  File r2(std::fopen((prefix + "_R2.fastq").c_str(), "wb"));
  if (!r1 || !r2) {
    std::perror(prefix.c_str());
    return 1;
  }
  Counts counts;
  std::string insert, reverse, s1, q1, s2, q2;
  for (long i = 0; i < pairs; ++i) {
    insert = maker.random_bases(maker.insert_length(insert_length));
    reverse.assign(insert.rbegin(), insert.rend());
    for (char& c : reverse) c = complement(c);
    if (static_cast<int>(insert.size()) < kReadLength) {
      ++counts.read_through_pairs;
      counts.adapter_bases += 2 * (kReadLength - static_cast<long>(insert.size()));
    }
    maker.sequence(insert, kAdapterR1, s1, q1, counts);
    maker.sequence(reverse, kAdapterR2, s2, q2, counts);
    // Unique names: tile, x and y spell the pair's number.
    const long tile = 1101 + i / 1000000, x = (i % 1000000) / 1000, y = i % 1000;
    std::fprintf(r1.get(), "@SIM01:7:HBENCHXX:1:%ld:%ld:%ld 1:N:0:ACGTACGT\n%s\n+\n%s\n", tile, x,
                 y, s1.c_str(), q1.c_str());
    std::fprintf(r2.get(), "@SIM01:7:HBENCHXX:1:%ld:%ld:%ld 2:N:0:ACGTACGT\n%s\n+\n%s\n", tile, x,
                 y, s2.c_str(), q2.c_str());
  }
  if (std::fflush(r1.get()) || std::fflush(r2.get()) || std::ferror(r1.get()) ||
      std::ferror(r2.get())) {
    std::perror(prefix.c_str());
    return 1;
  }
  const double reads = 2.0 * pairs;
  std::printf("pairs\t%ld\n", pairs);
  std::printf("insert\tnormal, mean %g, sd %g, at least 20\n", mean, sd);
  std::printf("read-through pairs\t%.1f %%\n", 100.0 * counts.read_through_pairs / pairs);
  std::printf("adapter and tail bases\t%.1f %%\n", 100.0 * counts.adapter_bases / (reads * kReadLength));
  std::printf("substituted bases\t%.2f %%\n", 100.0 * counts.substitutions / (reads * kReadLength));
  std::printf("reads with a low-quality tail\t%.1f %%\n", 100.0 * counts.low_quality_tails / reads);
  std::printf("reads with a poly-G tail\t%.2f %%\n", 100.0 * counts.poly_g_tails / reads);
  std::printf("reads with N bases\t%.2f %%\n", 100.0 * counts.n_reads / reads);
  return 0;
}
