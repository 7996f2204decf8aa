// Benchmark data of realistic shape, fast and deterministic:
//   gen_reads OUT_PREFIX N_PAIRS [READ_LENGTH] [SEED]
// writes OUT_PREFIX_R1.fastq and OUT_PREFIX_R2.fastq. Read 1 starts with one
// of 24 8-base barcodes; fragments are ~250 bases (normal, sd 30, at least
// 60), so mates overlap and short fragments run into the adapter; Phred+33
// qualities fall towards the 3' end; about 0.2% of bases are N.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Exactly 24 entries, matching the range 0 to 23 drawn for the index in main; change both
// together. Each is 8 bases long, which sets where the fragment starts in read 1.
const char* kBarcodes[24] = {"AACCGGTT", "ACACGTGT", "AGAGTCTC", "ATATCGCG", "CAACTGGA",
                             "CCTTAAGG", "CGATGCAT", "CTCTAGAG", "GACTTCAG", "GCGCATAT",
                             "GGTTAACC", "GTCAGACT", "TAGCTAGC", "TCGATCGA", "TGCATGCA",
                             "TTGGCCAA", "ACGTTGCA", "CAGTACTG", "GATCCTAG", "TCAGGTCA",
                             "AGCTTCGA", "CTGAAGTC", "GTACCATG", "TGACGTAC"};
const char* kAdapter = "AGATCGGAAGAGC";

// Fragments hold only A, C, G and T when they get here, because N is written into the finished
// mates later, so the default branch changes nothing in this program.
char complement(char b) {
  switch (b) {
    case 'A': return 'T';
    case 'C': return 'G';
    case 'G': return 'C';
    case 'T': return 'A';
    default: return b;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_reads OUT_PREFIX N_PAIRS [READ_LENGTH] [SEED]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  const long pairs = std::atol(argv[2]);
  const int length = argc > 3 ? std::atoi(argv[3]) : 150;
  // One generator feeds every draw, so the order of draws is part of the output: adding, removing
  // or moving one changes all that follows for the same seed.
  std::mt19937_64 rng(argc > 4 ? std::atol(argv[4]) : 42);
  std::normal_distribution<double> fragment_length(250, 30);
  std::normal_distribution<double> noise(0, 3);
  std::uniform_int_distribution<int> base(0, 3), barcode(0, 23);
  std::uniform_real_distribution<double> unit(0, 1);
  FILE* r1 = std::fopen((prefix + "_R1.fastq").c_str(), "wb");
  FILE* r2 = std::fopen((prefix + "_R2.fastq").c_str(), "wb");
  if (!r1 || !r2) return 1;
  std::string fragment, s1, s2, q;
  for (long i = 0; i < pairs; ++i) {
    const int len = std::max(60, static_cast<int>(std::lround(fragment_length(rng))));
    fragment.resize(len);
    for (char& c : fragment) c = "ACGT"[base(rng)];
    const char* bc = kBarcodes[barcode(rng)];
    // The barcode takes 8 bases of read 1 only. At the default length of 150, read 1 therefore
    // reaches the adapter when the fragment is shorter than 142 bases, read 2 when it is shorter
    // than 150.
    s1 = std::string(bc) + fragment + kAdapter;
    s2.clear();
    for (auto it = fragment.rbegin(); it != fragment.rend(); ++it) s2.push_back(complement(*it));
    s2 += kAdapter;
    // Random bases pad a short mate and resize cuts a long one, so both match the length of the
    // quality string. The N bases come last and may also hit the barcode or adapter.
    for (std::string* s : {&s1, &s2}) {
      while (static_cast<int>(s->size()) < length) s->push_back("ACGT"[base(rng)]);
      s->resize(length);
      for (char& c : *s)
        if (unit(rng) < 0.002) c = 'N';
    }
    const int tile = 1101 + static_cast<int>((i / 5000) % 12);
    const long x = 1000 + (i * 37) % 20000, y = 1000 + (i * 91) % 20000;
    for (int mate = 1; mate <= 2; ++mate) {
      q.resize(length);
      for (int p = 0; p < length; ++p) {
        // The mean drops with the square of the position: at length 150 it is about 38 at the
        // first base, 34.75 at the 75th and 25 at the last. Noise is added before rounding, and
        // the score is then held to 2 to 41.
        const double mean = 38 - 13 * std::pow(static_cast<double>(p + 1) / length, 2);
        const int score = std::min(41, std::max(2, static_cast<int>(std::lround(mean + noise(rng)))));
        q[p] = static_cast<char>(score + 33);
      }
      // Both headers carry the barcode as drawn, so the true one stays known even where an N has
      // replaced one of its bases in read 1.
      std::fprintf(mate == 1 ? r1 : r2, "@TOLP01:42:HXXXXXXXX:1:%d:%ld:%ld %d:N:0:%s\n%s\n+\n%s\n",
                   tile, x, y, mate, bc, (mate == 1 ? s1 : s2).c_str(), q.c_str());
    }
  }
  std::fclose(r1);
  std::fclose(r2);
  return 0;
}
