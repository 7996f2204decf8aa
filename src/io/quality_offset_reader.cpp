#include "io/quality_offset_reader.h"

#include <algorithm>
#include <utility>

#include "core/errors.h"
#include "io/fastq_faults.h"

namespace tolp_internal {

namespace {

// The lowest character of Solexa+64 (score -5) and of Phred+64 (score 0),
// and the highest that Phred+33 files of current instruments write (Q42).
constexpr unsigned char kSolexaLowest = ';';
constexpr unsigned char kPhred64Lowest = '@';
constexpr unsigned char kPhred33Highest = 'K';
constexpr unsigned char kPhred64ToPhred33 = 64 - 33;

// Reads asked of the text by the first look while sampling; later looks
// ask for as many as the bases left would hold were they as long as the
// longest seen.
constexpr size_t kFirstSamplePiece = 16;

std::string shown(unsigned char character) {
  if (character >= ' ' && character <= '~') return std::string("'") + char(character) + "'";
  return "byte " + std::to_string(character);
}

}  // namespace

QualityEncoding detected_quality_encoding(const std::vector<tolp::Read>& reads) {
  unsigned char low = 0xff;
  unsigned char high = 0;
  for (const tolp::Read& read : reads) {
    for (const char byte : read.quality) {
      const auto c = static_cast<unsigned char>(byte);
      low = std::min(low, c);
      high = std::max(high, c);
    }
  }
  return low >= kSolexaLowest && high > kPhred33Highest ? QualityEncoding::phred64
                                                         : QualityEncoding::phred33;
}

void convert_phred64(std::vector<tolp::Read>& reads, size_t from, uint64_t first_record,
                     const std::string& source, const char* how) {
  for (size_t i = from; i < reads.size(); ++i) {
    std::string& quality = reads[i].quality;
    char* bytes = &quality[0];
    const size_t length = quality.size();
    unsigned char low = 0xff;
    // One pass that both finds the lowest byte and converts: Solexa's
    // negative scores are lifted to '@' (0) first.
    for (size_t k = 0; k < length; ++k) {
      const auto c = static_cast<unsigned char>(bytes[k]);
      low = std::min(low, c);
      bytes[k] = static_cast<char>(std::max(c, kPhred64Lowest) - kPhred64ToPhred33);
    }
    if (low >= kSolexaLowest) continue;
    reads.resize(i);
    // Four lines a record: the quality line of record r is line 4r + 4.
    const uint64_t line = 4 * (first_record + (i - from)) + 4;
    throw FormatError(fastq_fault("FASTQ quality character " + shown(low) +
                                      " is below the Phred+64 range; the input is read as "
                                      "Phred+64, " + how,
                                  source, static_cast<size_t>(line)),
                      source);
  }
}

std::unique_ptr<IReader> with_quality_encoding(std::unique_ptr<IReader> text,
                                               const std::string& source,
                                               QualityEncoding encoding, bool stream) {
  if (encoding == QualityEncoding::phred33) return text;
  return std::make_unique<QualityOffsetReader>(source, std::move(text), encoding, stream);
}

QualityOffsetReader::QualityOffsetReader(std::string source, std::unique_ptr<IReader> text,
                                         QualityEncoding encoding, bool stream)
    : IReader(std::move(source)), text_(std::move(text)), encoding_(encoding), stream_(stream) {}

const char* QualityOffsetReader::how() const {
  return detected_ ? "as its first records show" : "as quality_encoding says";
}

void QualityOffsetReader::take_sample(size_t asked) {
  sampled_ = true;
  const size_t limit = stream_ ? asked : kEncodingSampleReads;
  uint64_t bases = 0;
  uint64_t longest = 1;
  size_t piece = stream_ ? asked : kFirstSamplePiece;
  std::vector<tolp::Read>& sample = sample_.reads();
  while (sample.size() < limit) {
    const size_t wanted = std::min(piece, limit - sample.size());
    const size_t first = sample.size();
    // A fault of the text is kept and thrown after the reads before it, so
    // the input fails at the same record as without the sample.
    if (sample_.take(*text_, wanted) < wanted) break;
    for (size_t i = first; i < sample.size(); ++i) {
      bases += sample[i].sequence.size();
      longest = std::max<uint64_t>(longest, sample[i].sequence.size());
    }
    if (bases >= kEncodingSampleBases && !stream_) break;
    piece = static_cast<size_t>(std::max<uint64_t>(1, (kEncodingSampleBases - bases) / longest));
  }
  records_read_ = sample.size();
  if (encoding_ == QualityEncoding::automatic) {
    encoding_ = detected_quality_encoding(sample);
    detected_ = true;
  }
  if (encoding_ != QualityEncoding::phred64) return;
  try {
    convert_phred64(sample, 0, 0, source(), how());
  } catch (...) {
    // It lies before whatever stopped the sample.
    sample_.fail(std::current_exception());
  }
}

void QualityOffsetReader::read_converted(std::vector<tolp::Read>& reads, size_t n) {
  if (encoding_ != QualityEncoding::phred64) {
    text_->read_block(reads, n);
    return;
  }
  const uint64_t first = records_read_;
  try {
    text_->read_block(reads, n);
  } catch (...) {
    // The reads before the text's fault are handed out converted; a byte
    // below the range among them is the earlier fault and wins.
    records_read_ += reads.size();
    convert_phred64(reads, 0, first, source(), how());
    throw;
  }
  records_read_ += reads.size();
  convert_phred64(reads, 0, first, source(), how());
}

void QualityOffsetReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  if (n == 0) {
    reads.clear();
    return;
  }
  if (!sampled_) take_sample(n);
  sample_.serve(reads, n, [this](std::vector<tolp::Read>& more, size_t k) {
    read_converted(more, k);
  });
}

}  // namespace tolp_internal
