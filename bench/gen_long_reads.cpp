// Long read pairs, seeded, for measuring time and memory on reads of tens
// of kilobases to megabases:
//   gen_long_reads OUT_PREFIX N_PAIRS MIN_LENGTH MAX_LENGTH [SEED]
// writes OUT_PREFIX_R1.fastq and OUT_PREFIX_R2.fastq and prints what it made
// as "key<TAB>value" lines.
//
// Each mate's length is drawn log-uniform in [MIN_LENGTH, MAX_LENGTH], as
// long-read length distributions have many more short reads than long ones.
// A pair reads one fragment from both ends: R1 its first bases, R2 the
// reverse complement of its last ones. In half of the pairs the mates
// overlap, by a share of the shorter mate drawn uniform in (0, 1]; in the
// other half the fragment is longer than both mates together. The fragment's
// bases are uniform random. Each mate is sequenced with substitutions at
// 0.2 % of its bases (scored 2 to 15, the other bases 30 to 40), so the
// mates' overlap holds a few mismatches as a real one does.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr double kSubstitutionRate = 0.002;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// xoshiro256**: far faster than mt19937 per base, which matters for
// gigabases.
class Random {
 public:
  explicit Random(uint64_t seed) {
    for (uint64_t& word : s_) {
      seed += 0x9E3779B97F4A7C15ULL;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      word = z ^ (z >> 31);
    }
  }
  uint64_t next() {
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  long between(long lo, long hi) {
    return lo + static_cast<long>(next() % static_cast<uint64_t>(hi - lo + 1));
  }

 private:
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t s_[4];
};

void random_bases(Random& random, std::string& out, size_t n) {
  out.resize(n);
  size_t i = 0;
  while (i < n) {
    uint64_t bits = random.next();
    for (int b = 0; b < 32 && i < n; ++b, bits >>= 2) out[i++] = "ACGT"[bits & 3];
  }
}

char complement(char b) { return b == 'A' ? 'T' : b == 'C' ? 'G' : b == 'G' ? 'C' : 'A'; }

// Sequences `read` in place with substitutions and fills its qualities;
// returns the substitutions made.
long sequence(Random& random, std::string& read, std::string& quality) {
  quality.resize(read.size());
  for (char& q : quality) q = static_cast<char>(33 + 30 + random.next() % 11);
  long substitutions = 0;
  // Gaps between substitutions are geometric: one draw per substitution,
  // not per base.
  const double log_keep = std::log1p(-kSubstitutionRate);
  for (size_t p = 0;;) {
    p += static_cast<size_t>(std::floor(std::log(1 - random.unit()) / log_keep));
    if (p >= read.size()) break;
    const char* others = read[p] == 'A' ? "CGT" : read[p] == 'C' ? "AGT" : read[p] == 'G' ? "ACT" : "ACG";
    read[p] = others[random.next() % 3];
    quality[p] = static_cast<char>(33 + random.between(2, 15));
    ++substitutions;
    ++p;
  }
  return substitutions;
}

bool write_record(FILE* f, long pair, int mate, long fragment, const std::string& seq,
                  const std::string& qual) {
  return std::fprintf(f, "@long%ld/%d fragment=%ld\n", pair, mate, fragment) > 0 &&
         std::fwrite(seq.data(), 1, seq.size(), f) == seq.size() && std::fputs("\n+\n", f) >= 0 &&
         std::fwrite(qual.data(), 1, qual.size(), f) == qual.size() && std::fputc('\n', f) != EOF;
}

long parse_positive(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return *end == '\0' && value > 0 ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const long pairs = argc >= 5 ? parse_positive(argv[2]) : -1;
  const long min_length = argc >= 5 ? parse_positive(argv[3]) : -1;
  const long max_length = argc >= 5 ? parse_positive(argv[4]) : -1;
  if (argc < 5 || argc > 6 || pairs < 1 || min_length < 1 || max_length < min_length) {
    std::fprintf(stderr, "usage: gen_long_reads OUT_PREFIX N_PAIRS MIN_LENGTH MAX_LENGTH [SEED]\n");
    return 2;
  }
  const std::string prefix = argv[1];
  Random random(argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 17);
  File r1(std::fopen((prefix + "_R1.fastq").c_str(), "wb"));
  File r2(std::fopen((prefix + "_R2.fastq").c_str(), "wb"));
  if (!r1 || !r2) {
    std::fprintf(stderr, "gen_long_reads: cannot create %s_R1.fastq / _R2.fastq\n", prefix.c_str());
    return 1;
  }
  const double log_min = std::log(static_cast<double>(min_length));
  const double log_span = std::log(static_cast<double>(max_length)) - log_min;
  const auto draw_length = [&] {
    const long n = std::lround(std::exp(log_min + log_span * random.unit()));
    return std::min(max_length, std::max(min_length, n));
  };
  std::string fragment, mate1, mate2, qual1, qual2;
  long overlapping = 0, substitutions = 0;
  double bases = 0;
  for (long pair = 1; pair <= pairs; ++pair) {
    const long len1 = draw_length(), len2 = draw_length();
    const bool overlap = random.next() & 1;
    const long shorter = std::min(len1, len2);
    const long fragment_length =
        overlap ? len1 + len2 - std::max(1L, std::lround(shorter * (1 - random.unit())))
                : len1 + len2 + random.between(1, shorter);
    overlapping += overlap;
    random_bases(random, fragment, static_cast<size_t>(fragment_length));
    mate1.assign(fragment, 0, static_cast<size_t>(len1));
    mate2.resize(static_cast<size_t>(len2));
    for (long i = 0; i < len2; ++i) mate2[i] = complement(fragment[fragment_length - 1 - i]);
    substitutions += sequence(random, mate1, qual1) + sequence(random, mate2, qual2);
    bases += static_cast<double>(len1 + len2);
    if (!write_record(r1.get(), pair, 1, fragment_length, mate1, qual1) ||
        !write_record(r2.get(), pair, 2, fragment_length, mate2, qual2)) {
      std::fprintf(stderr, "gen_long_reads: write failed\n");
      return 1;
    }
  }
  if (std::fclose(r1.release()) != 0 || std::fclose(r2.release()) != 0) {
    std::fprintf(stderr, "gen_long_reads: write failed\n");
    return 1;
  }
  std::printf("pairs\t%ld\noverlapping_pairs\t%ld\nbases\t%.0f\nmean_mate_length\t%.0f\n"
              "substitutions\t%ld\n",
              pairs, overlapping, bases, bases / (2.0 * static_cast<double>(pairs)), substitutions);
  return 0;
}
