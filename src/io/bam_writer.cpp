/*
 * Turns reads into BAM records and sends them through an htslib stream into a temporary file. The
 * constructor opens the stream, compress_on may then attach a thread pool, each write refills the
 * same record, and close ends the stream before commit renames the file. The header waits for the
 * first read or for close, which leaves time to attach the pool. A failed stream write or close
 * goes through fail_write, which drops the output and throws.
 */
#include "io/bam_writer.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <unistd.h>

#include <htslib/hfile.h>

#include "core/errors.h"
#include "io/bam_name.h"

namespace tolp_internal {

const char kBamHeaderText[] = "@HD\tVN:1.6\tSO:unknown\n@PG\tID:tolp\tPN:tolp\n";

namespace {

constexpr char kOpenFailure[] = "Failed to open BAM output ";

// Relies on callers setting errno to 0 before the htslib call, as an older value would otherwise
// be reported as the reason.
std::string system_reason() {
  return errno != 0 ? std::strerror(errno) : "the BAM library reported a failure";
}

// The pool of `threads` threads that every writer asking for that many
// shares while one of them holds it.
std::shared_ptr<hts_tpool> shared_pool(int threads) {
  static std::mutex mutex;
  // Weak pointers let a pool end with its last writer; a later request for the same count finds
  // the entry expired and starts a new pool.
  static std::map<int, std::weak_ptr<hts_tpool>> pools;
  std::lock_guard<std::mutex> lock(mutex);
  std::shared_ptr<hts_tpool> pool = pools[threads].lock();
  if (pool) return pool;
  hts_tpool* made = hts_tpool_init(threads);
  if (made == nullptr) throw std::bad_alloc();
  pool = std::shared_ptr<hts_tpool>(made, HtsPoolDestroy());
  pools[threads] = pool;
  return pool;
}

// With two segments, read 0 gets 77 (0x1, 0x4, 0x8, 0x40) and read 1 gets 141 (0x80 in place of
// 0x40). With three, the middle read carries neither the first nor the last mark.
uint16_t segment_flag(uint64_t index, unsigned segments) {
  if (segments <= 1) return BAM_FUNMAP;
  const uint64_t segment = index % segments;
  uint16_t flag = BAM_FPAIRED | BAM_FUNMAP | BAM_FMUNMAP;
  if (segment == 0) flag |= BAM_FREAD1;
  if (segment + 1 == segments) flag |= BAM_FREAD2;
  return flag;
}

}  // namespace

BamWriter::BamWriter(const std::string& path, int level, unsigned segments)
    : file_(path, kOpenFailure), segments_(segments) {
  if (level < 1 || level > 9) throw ArgumentError("BAM compression level must be between 1 and 9");
  // Closing the htslib stream closes its descriptor too; the duplicate leaves file_ with one of
  // its own to close later.
  const int fd = ::dup(file_.fd());
  hFILE* stream = fd < 0 ? nullptr : hdopen(fd, "w");
  if (stream == nullptr) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    throw OpenError(kOpenFailure + path + ": " + std::strerror(error), path);
  }
  const char mode[] = {'w', 'b', static_cast<char>('0' + level), '\0'};
  hts_.reset(hts_hopen(stream, path.c_str(), mode));
  if (!hts_) {
    // When hts_hopen fails, the stream still belongs to the caller.
    hclose_abruptly(stream);
    throw OpenError(kOpenFailure + path + ": " + system_reason(), path);
  }
  header_.reset(sam_hdr_parse(sizeof kBamHeaderText - 1, kBamHeaderText));
  record_.reset(bam_init1());
  if (!header_ || !record_) throw std::bad_alloc();
}

void BamWriter::compress_on(int threads) {
  if (started_ || threads <= 1 || pool_) return;
  pool_ = shared_pool(threads);
  pool_handle_.pool = pool_.get();
  if (hts_set_thread_pool(hts_.get(), &pool_handle_) != 0) fail_write();
}

void BamWriter::fail_write() {
  // Read before the clean-up below, which may change errno.
  const std::string reason = system_reason();
  // Let go of the stream at once: it is never committed.
  hts_.reset();
  file_.discard();
  throw WriteError("Failed to write BAM output: " + file_.path() + ": " + reason, file_.path());
}

void BamWriter::start() {
  if (started_) return;
  started_ = true;
  errno = 0;
  if (sam_hdr_write(hts_.get(), header_.get()) != 0) fail_write();
}

void BamWriter::write(const tolp::Read& read) {
  start();
  const BamNameParts parts = bam_name_parts(read.name);
  const std::string& path = file_.path();
  if (parts.qname.size() > kMaxQnameLength)
    throw FormatError("read name longer than " + std::to_string(kMaxQnameLength) +
                          " bytes cannot be a BAM read name: " + std::string(parts.qname) +
                          " (writing " + path + ")",
                      path);
  if (read.quality.size() != read.sequence.size())
    throw FormatError("read " + std::string(parts.qname) + " has " +
                          std::to_string(read.quality.size()) + " qualities for " +
                          std::to_string(read.sequence.size()) + " bases (writing " + path + ")",
                      path);
  // Each tag takes 4 bytes beyond its value: two letters, the type and a terminating NUL. A BC of
  // 8 bases needs 12.
  size_t aux_length = parts.needs_comment ? 4 + parts.comment.size() : 0;
  for (size_t k = 0; k < kCommentTags.size(); ++k)
    if (parts.has_tag[k]) aux_length += 4 + parts.tags[k].size();

  bam1_t* record = record_.get();
  // The qualities are passed as null and filled in below, directly in the record.
  if (bam_set1(record, parts.qname.size(), parts.qname.data(), segment_flag(written_, segments_),
               -1, -1, 0, 0, nullptr, -1, -1, 0, read.sequence.size(), read.sequence.data(),
               nullptr, aux_length) < 0) {
    if (errno == ENOMEM) throw std::bad_alloc();
    throw FormatError("read " + std::string(parts.qname) + " cannot be a BAM record: " +
                          std::strerror(errno) + " (writing " + path + ")",
                      path);
  }
  // Stored as raw Phred scores; a byte below '!' is no Phred+33 score.
  uint8_t* quality = bam_get_qual(record);
  // The loop only tracks the lowest byte and the check follows it. 'I' (73) becomes 40, while a
  // space (32) would wrap to 255, but the read is refused before the record is written.
  unsigned char lowest = 0xff;
  for (size_t i = 0; i < read.quality.size(); ++i) {
    const unsigned char q = static_cast<unsigned char>(read.quality[i]);
    lowest = q < lowest ? q : lowest;
    quality[i] = static_cast<uint8_t>(q - 33);
  }
  if (!read.quality.empty() && lowest < 33)
    throw FormatError("read " + std::string(parts.qname) +
                          " has a quality below '!' (writing " + path + ")",
                      path);

  auto append = [this, record](const char* tag, std::string_view value) {
    // The view has no terminating NUL, which a Z tag must include; the copy supplies it, hence
    // size() + 1.
    aux_.assign(value.data(), value.size());
    if (bam_aux_append(record, tag, 'Z', static_cast<int>(aux_.size() + 1),
                       reinterpret_cast<const uint8_t*>(aux_.c_str())) != 0)
      throw std::bad_alloc();
  };
  for (size_t k = 0; k < kCommentTags.size(); ++k)
    if (parts.has_tag[k]) append(kCommentTags[k], parts.tags[k]);
  if (parts.needs_comment) append(kFreeTextTag, parts.comment);

  errno = 0;
  if (sam_write1(hts_.get(), header_.get(), record) < 0) fail_write();
  // Counted only once written, so a refused read does not shift the first and last flags of those
  // after it.
  ++written_;
}

void BamWriter::close() {
  if (!hts_) return;
  start();
  errno = 0;
  // hts_close frees the handle even when it fails, so ownership is released first to avoid closing
  // it twice.
  if (hts_close(hts_.release()) != 0) fail_write();
  file_.close("Failed to write BAM output");
}

void BamWriter::discard() noexcept {
  hts_.reset();
  file_.discard();
}

}  // namespace tolp_internal
