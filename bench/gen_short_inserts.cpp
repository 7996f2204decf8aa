// Read pairs with known inserts, for judging 3' adapter trimming, seeded:
//   gen_short_inserts OUT_PREFIX N_PAIRS SHAPE [SEED]
// writes OUT_PREFIX_R1.fastq, OUT_PREFIX_R2.fastq (150 bases a read) and
// OUT_PREFIX_truth.tsv, and prints what it made as "key<TAB>value" lines.
//
// SHAPE is the insert length distribution:
//   short     log-normal, median 40 and shape 0.5 (mean about 45), drawn
//             again until it falls in [10, 200];
//   ordinary  normal, mean 140 and sd 40, drawn again until it falls in
//             [30, 600].
// R1 reads the insert, then the TruSeq read 1 adapter, the i7 index and the
// P7 end; R2 reads the insert's reverse complement, then the read 2 adapter,
// the i5 index and the P5 end; both continue with random bases, cut to 150.
// What a sequencer adds:
//  - in 3 % of mates whose read holds at least 3 adapter bases a 1-base
//    deletion, in 2 % a 1-base insertion, at one of the adapter's bases 3 to
//    20 that the read holds;
//  - substitutions over the whole read at a rate rising from 0.1 % at the
//    first base to 1 % at the last, the miscalled bases scoring lower;
//  - Phred+33 qualities that fall towards the 3' end;
//  - in 0.5 % of R2 reads a 3' stretch of 20 to 60 bases of quality 2 to
//    15, where 8 % of the bases are miscalled.
//
// The truth has a row per pair: its number (from 1), the first word of its
// name, the insert length and, per mate, what went into the adapter bases
// the read holds: deletion, insertion, substitution (a miscall there and no
// indel) or none (also when the read holds no adapter). A perfect 3' trimmer
// leaves min(insert, 150) bases of each mate. Indels start at the adapter's
// third base and an inserted base differs from the one before it, so no
// alignment as cheap as the true one starts the adapter elsewhere.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kReadLength = 150;
constexpr int kIndelFirst = 2;   // adapter base (from 0) where indels may start
constexpr int kIndelLast = 19;   // and the last one
const std::string kAdapterR1 = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";
const std::string kAdapterR2 = "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT";
const std::string kEndR1 = "ATCTCGTATGCCGTCTTCTGCTTG";
const std::string kEndR2 = "GTGTAGATCTCGGTGGTCGCCGTATCATT";
const std::string kIndexI7 = "CAGATCCA";
const std::string kIndexI5 = "AGGCTATA";

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string reverse_complement(const std::string& s) {
  std::string r(s.rbegin(), s.rend());
  for (char& b : r) b = b == 'A' ? 'T' : b == 'C' ? 'G' : b == 'G' ? 'C' : 'A';
  return r;
}

enum class AdapterError { none, substitution, insertion, deletion };

const char* name_of(AdapterError e) {
  switch (e) {
    case AdapterError::substitution: return "substitution";
    case AdapterError::insertion: return "insertion";
    case AdapterError::deletion: return "deletion";
    default: return "none";
  }
}

struct Mate {
  std::string seq, qual;
  AdapterError error = AdapterError::none;
};

struct Counts {
  long below_30 = 0, from_150 = 0, insert_sum = 0, substitutions = 0, poor_tails = 0;
  long mates_with_adapter = 0, by_error[4] = {0, 0, 0, 0};
};

class PairMaker {
 public:
  explicit PairMaker(unsigned long seed) : rng_(seed) {}

  int insert_length(bool short_shape) {
    for (;;) {
      const double x = short_shape ? short_(rng_) : ordinary_(rng_);
      const long n = std::lround(x);
      if (short_shape ? (n >= 10 && n <= 200) : (n >= 30 && n <= 600)) return static_cast<int>(n);
    }
  }

  std::string random_bases(int n) {
    std::string s(n, 'A');
    for (char& c : s) c = "ACGT"[uniform(0, 3)];
    return s;
  }

  // The read of one mate: `insert` (already oriented for the mate), then
  // `adapter` and `rest`, sequenced with errors.
  void sequence(const std::string& insert, const std::string& adapter, const std::string& rest,
                bool poor_tail_possible, Mate& mate, Counts& counts) {
    const int length = static_cast<int>(insert.size());
    std::string read = insert + adapter + rest;
    // One base more than a read, so that a deletion still leaves a full one.
    const int template_length = kReadLength + 1;
    if (static_cast<int>(read.size()) < template_length) {
      read += random_bases(template_length - static_cast<int>(read.size()));
    }
    mate.error = AdapterError::none;
    int adapter_end = length + static_cast<int>(adapter.size());
    const int held = kReadLength - length;  // adapter bases the read can hold
    if (held > 0) ++counts.mates_with_adapter;
    if (held > kIndelFirst) {
      const double u = unit_(rng_);
      const int at = length + uniform(kIndelFirst, std::min(kIndelLast, held - 1));
      if (u < 0.03) {
        read.erase(at, 1);
        --adapter_end;
        mate.error = AdapterError::deletion;
      } else if (u < 0.05) {
        char b;
        do b = "ACGT"[uniform(0, 3)]; while (b == read[at - 1]);
        read.insert(read.begin() + at, b);
        ++adapter_end;
        mate.error = AdapterError::insertion;
      }
    }
    read.resize(kReadLength);
    mate.seq = read;
    mate.qual.resize(kReadLength);
    bool miscalled_adapter = false;
    const auto miscall_at = [&](int p, int lo, int hi) {
      miscall(mate.seq[p], mate.qual[p], lo, hi);
      ++counts.substitutions;
      if (p >= length && p < adapter_end) miscalled_adapter = true;
    };
    for (int p = 0; p < kReadLength; ++p) {
      const double x = static_cast<double>(p) / (kReadLength - 1);
      mate.qual[p] = phred(std::lround(37 - 9 * x * x + noise_(rng_)), 2, 41);
      if (unit_(rng_) < 0.001 + 0.009 * x) miscall_at(p, 8, 25);
    }
    if (poor_tail_possible && unit_(rng_) < 0.005) {
      ++counts.poor_tails;
      for (int p = kReadLength - uniform(20, 60); p < kReadLength; ++p) {
        mate.qual[p] = phred(uniform(2, 15), 2, 15);
        if (unit_(rng_) < 0.08) miscall_at(p, 2, 15);
      }
    }
    if (mate.error == AdapterError::none && miscalled_adapter) {
      mate.error = AdapterError::substitution;
    }
    if (held > 0) ++counts.by_error[static_cast<int>(mate.error)];
  }

 private:
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  static char phred(long q, long lo, long hi) {
    return static_cast<char>(std::min(hi, std::max(lo, q)) + 33);
  }

  // Replaces the base by one of the other three; the call scores lo..hi at most.
  void miscall(char& b, char& q, int lo, int hi) {
    const char* others = b == 'A' ? "CGT" : b == 'C' ? "AGT" : b == 'G' ? "ACT" : "ACG";
    b = others[uniform(0, 2)];
    q = phred(std::min<long>(q - 33, uniform(lo, hi)), 2, 41);
  }

  std::mt19937_64 rng_;
  std::uniform_real_distribution<double> unit_{0, 1};
  std::normal_distribution<double> noise_{0, 3.5};
  std::lognormal_distribution<double> short_{std::log(40.0), 0.5};
  std::normal_distribution<double> ordinary_{140, 40};
};

bool write_record(FILE* f, const std::string& name, int mate, const Mate& m) {
  return std::fprintf(f, "@%s %d:N:0:%s+%s\n%s\n+\n%s\n", name.c_str(), mate, kIndexI7.c_str(),
                      kIndexI5.c_str(), m.seq.c_str(), m.qual.c_str()) > 0;
}

double percent(long part, long whole) { return whole ? 100.0 * part / whole : 0; }

}  // namespace

int main(int argc, char** argv) {
  const bool shape_ok = argc >= 4 && (!std::strcmp(argv[3], "short") || !std::strcmp(argv[3], "ordinary"));
  char* end = nullptr;
  const long pairs = argc >= 3 ? std::strtol(argv[2], &end, 10) : 0;
  if (argc < 4 || argc > 5 || !shape_ok || *end != '\0' || pairs < 1) {
    std::fprintf(stderr, "usage: gen_short_inserts OUT_PREFIX N_PAIRS short|ordinary [SEED]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  const bool short_shape = !std::strcmp(argv[3], "short");
  PairMaker maker(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 11);
  File r1(std::fopen((prefix + "_R1.fastq").c_str(), "wb"));
  File r2(std::fopen((prefix + "_R2.fastq").c_str(), "wb"));
  File truth(std::fopen((prefix + "_truth.tsv").c_str(), "wb"));
  if (!r1 || !r2 || !truth) {
    std::perror(prefix.c_str());
    return 1;
  }
  const std::string rest_r1 = kIndexI7 + kEndR1, rest_r2 = kIndexI5 + kEndR2;
  std::fprintf(truth.get(), "pair\tname\tinsert\tr1_adapter\tr2_adapter\n");
  Counts counts;
  Mate m1, m2;
  bool ok = true;
  for (long i = 0; i < pairs && ok; ++i) {
    const std::string insert = maker.random_bases(maker.insert_length(short_shape));
    const int length = static_cast<int>(insert.size());
    maker.sequence(insert, kAdapterR1, rest_r1, false, m1, counts);
    maker.sequence(reverse_complement(insert), kAdapterR2, rest_r2, true, m2, counts);
    // x and y spell the pair's number, so every name is unique.
    const std::string name = "SIM:1:FCX:1:1101:" + std::to_string(1 + i / 1000) + ":" +
                             std::to_string(1 + i % 1000);
    ok = write_record(r1.get(), name, 1, m1) && write_record(r2.get(), name, 2, m2) &&
         std::fprintf(truth.get(), "%ld\t%s\t%d\t%s\t%s\n", i + 1, name.c_str(), length,
                      name_of(m1.error), name_of(m2.error)) > 0;
    counts.insert_sum += length;
    counts.below_30 += length < 30;
    counts.from_150 += length >= kReadLength;
  }
  for (FILE* f : {r1.get(), r2.get(), truth.get()}) ok = ok && !std::fflush(f) && !std::ferror(f);
  if (!ok) {
    std::perror(prefix.c_str());
    return 1;
  }
  const long mates = counts.mates_with_adapter;
  std::printf("pairs\t%ld\n", pairs);
  std::printf("insert\t%s\n", short_shape
                                  ? "log-normal, median 40, shape 0.5, within [10, 200]"
                                  : "normal, mean 140, sd 40, within [30, 600]");
  std::printf("mean insert\t%.1f\n", static_cast<double>(counts.insert_sum) / pairs);
  std::printf("inserts below 30\t%.1f %%\n", percent(counts.below_30, pairs));
  std::printf("inserts 30 to 149\t%.1f %%\n",
              percent(pairs - counts.below_30 - counts.from_150, pairs));
  std::printf("inserts of 150 or more\t%.1f %%\n", percent(counts.from_150, pairs));
  std::printf("mates holding adapter bases\t%ld\n", mates);
  for (AdapterError e : {AdapterError::deletion, AdapterError::insertion,
                         AdapterError::substitution, AdapterError::none}) {
    std::printf("of those, adapter with %s\t%.2f %%\n", name_of(e),
                percent(counts.by_error[static_cast<int>(e)], mates));
  }
  std::printf("substituted bases\t%.2f %%\n",
              percent(counts.substitutions, 2 * pairs * kReadLength));
  std::printf("R2 reads with a poor tail\t%.2f %%\n", percent(counts.poor_tails, pairs));
  return 0;
}
