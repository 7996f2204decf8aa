/*
 * Turns the records of a SAM, BAM or CRAM input into reads with htslib. Both constructors end in
 * open(), which takes over a descriptor, either the file's own or the reading end of a
 * StreamFeeder when the input cannot be rewound, then settles format_ and reads the header. After
 * that read_block() draws on next_read(), which decodes into the single record_ and has
 * fill_read() copy out what a read keeps. check_complete() and fail_record() both ask
 * check_stream() first, so a failed stream is not reported as a damaged file.
 */
#include "io/hts_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <htslib/bgzf.h>
#include <htslib/hfile.h>

#include "core/errors.h"
#include "core/run_threads.h"
#include "io/alignment_comment.h"

namespace tolp_internal {

namespace {

// htslib's 4-bit base codes ("=ACMGRSVTWYHKDBN"), and the complement of
// each: the code with its four bits (A, C, G, T) in reverse order.
constexpr const char* kBaseOfCode = "=ACMGRSVTWYHKDBN";
// Code 3 (M, A or C) is 0011 in bits and reverses to 1100, code 12 (K, G or T), so index 3 holds
// K.
constexpr const char* kComplementOfCode = "=TGKCYSBAWRDMHVN";

// Both bases of a byte of packed sequence at once.
constexpr std::array<std::array<char, 2>, 256> base_pair_table() {
  std::array<std::array<char, 2>, 256> table{};
  // The high half of a byte is the earlier base: 0x18 gives "AT".
  for (int byte = 0; byte < 256; ++byte)
    table[byte] = {kBaseOfCode[byte >> 4], kBaseOfCode[byte & 15]};
  return table;
}
constexpr std::array<std::array<char, 2>, 256> kBasePairs = base_pair_table();

constexpr uint16_t kSkippedFlags = BAM_FSECONDARY | BAM_FSUPPLEMENTARY;
constexpr char kPhredOffset = 33;
// BAM fills the qualities of a record that has none with this byte, so fill_read() needs to test
// just the first one.
constexpr unsigned char kMissingQuality = 0xff;

// BGZF's end-of-file member, the last bytes of every complete BAM file.
constexpr unsigned char kBgzfEndOfFile[StreamFeeder::kTailSize] = {
    0x1f, 0x8b, 0x08, 0x04, 0, 0, 0, 0, 0, 0xff, 0x06, 0, 0x42, 0x43,
    0x02, 0,    0x1b, 0,    3, 0, 0, 0, 0, 0,    0,    0, 0,    0};

// A failed fstat counts as not regular, which sends the input through the feeder.
bool is_regular_file(int fd) {
  struct stat status;
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Without REF_PATH htslib downloads missing references from the EBI's
// server, which can hold a run for minutes without a network. Looking in
// the local cache where those downloads are kept finds every reference
// fetched before; a user who wants downloads sets REF_PATH to the server.
void use_local_reference_cache() {
  // The environment belongs to the whole process, so it is changed once however many CRAM readers
  // are opened.
  static std::once_flag once;
  std::call_once(once, [] {
    const char* ref_path = std::getenv("REF_PATH");
    if (ref_path != nullptr && *ref_path != '\0') return;
    std::string cache;
    // The first of these variables that is set and not empty decides. With none of them REF_PATH
    // still gets a value, since leaving it unset would send htslib to the server.
    if (const char* ref_cache = std::getenv("REF_CACHE"); ref_cache != nullptr && *ref_cache)
      cache = ref_cache;
    else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg)
      cache = std::string(xdg) + "/hts-ref/%2s/%2s/%s";
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home)
      cache = std::string(home) + "/.cache/hts-ref/%2s/%2s/%s";
    else
      cache = "/nonexistent/hts-ref/%s";
    ::setenv("REF_PATH", cache.c_str(), 1);
  });
}

// The result points into the record, past the type byte, so it holds only until the next record is
// read into it. A tag that is absent or not of type Z gives null.
const char* z_tag(const bam1_t* record, const char* tag) {
  const uint8_t* data = bam_aux_get(record, tag);
  if (data == nullptr || *data != 'Z') return nullptr;
  return reinterpret_cast<const char*>(data + 1);
}

}  // namespace

HtsReader::HtsReader(const std::string& path, bool parallel_decode)
    : HtsReader(path,
                PeekedFile{open_for_reading_or_throw(path, "Failed to open alignment file: " + path),
                           std::string()},
                parallel_decode) {}

HtsReader::HtsReader(const std::string& path, PeekedFile peeked, bool parallel_decode)
    : IReader(path), path_(path) {
  // A file is read from its start again: no thread needed.
  if (is_regular_file(peeked.file.get()) && ::lseek(peeked.file.get(), 0, SEEK_SET) == 0) {
    open(std::move(peeked.file), parallel_decode);
    return;
  }
  feeder_ = std::make_unique<StreamFeeder>(path, std::move(peeked));
  open(FileDescriptor(feeder_->take_reading_end()), parallel_decode);
}

HtsReader::~HtsReader() = default;

void HtsReader::open(FileDescriptor file, bool parallel_decode) {
  hFILE* handle = hdopen(file.get(), "r");
  if (handle == nullptr)
    throw OpenError(with_reason("Failed to open alignment file: " + path_, errno), path_);
  // The handle owns the descriptor from here on, and releasing it prevents a second close. If
  // hdopen fails, `file` still closes it.
  fd_ = file.release();
  file_.reset(hts_hopen(handle, path_.c_str(), "r"));
  if (!file_) {
    // A failed hts_hopen leaves the handle with its caller.
    hclose_abruptly(handle);
    throw FormatError("File does not appear to be valid SAM, BAM or CRAM: " + path_, path_);
  }
  format_ = hts_get_format(file_.get())->format;
  switch (format_) {
    case sam:
    case bam:
      break;
    case cram:
      // Has to run before any record is decoded, because htslib consults REF_PATH when it looks
      // for a reference.
      use_local_reference_cache();
      // Only what a read keeps; no MD and NM tags are made up.
      hts_set_opt(file_.get(), CRAM_OPT_REQUIRED_FIELDS,
                  SAM_QNAME | SAM_FLAG | SAM_SEQ | SAM_QUAL | SAM_AUX);
      hts_set_opt(file_.get(), CRAM_OPT_DECODE_MD, 0);
      break;
    default:
      throw FormatError("File does not appear to be valid SAM, BAM or CRAM: " + path_, path_);
  }
  if (parallel_decode) {
    const int threads = static_cast<int>(run_thread_count());
    if (threads > 1 && hts_set_threads(file_.get(), threads) != 0)
      throw OpenError(failure("cannot start htslib's threads"), path_);
  }
  header_.reset(sam_hdr_read(file_.get()));
  if (!header_) {
    // A stream that broke off can also leave the header unreadable; this reports that as an
    // OpenError before the format is blamed.
    check_stream();
    throw FormatError(failure("no valid header"), path_);
  }
  record_.reset(bam_init1());
  if (!record_) throw std::bad_alloc();
}

// Whatever is not sam or bam is called CRAM, so open() uses this only after its switch has turned
// other formats away.
std::string HtsReader::failure(const std::string& reason) const {
  const char* kind = format_ == sam ? "SAM" : format_ == bam ? "BAM" : "CRAM";
  return std::string(kind) + " read failed: " + path_ + ": " + reason;
}

void HtsReader::check_stream() const {
  if (feeder_ && feeder_->stream_error() != 0)
    throw OpenError(with_reason(failure("read of the stream failed"), feeder_->stream_error()),
                    path_);
}

size_t HtsReader::read(char*, size_t) {
  throw std::runtime_error("read() unsupported for SAM, BAM and CRAM; use read_block()");
}

bool HtsReader::read_line(std::string&) { return false; }

uint64_t HtsReader::bytes_consumed() const {
  if (feeder_) return feeder_->bytes_read();
  // htslib reads the file front to back: its offset is what has been taken.
  const off_t offset = ::lseek(fd_, 0, SEEK_CUR);
  // An offset that cannot be read is reported as 0, not as an error.
  return offset < 0 ? 0 : static_cast<uint64_t>(offset);
}

void HtsReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  fill_block(reads, n, [this](tolp::Read& read) { return next_read(read); });
}

bool HtsReader::next_read(tolp::Read& read) {
  while (!ended_) {
    const int status = sam_read1(file_.get(), header_.get(), record_.get());
    // sam_read1 returns 0 or more for a record, -1 at the end of the input and less than -1 on
    // failure.
    if (status < -1) fail_record(status);
    if (status == -1) {
      ended_ = true;
      check_complete();
      return false;
    }
    // Counted before the flags are tested, so the record number in an error message includes the
    // skipped records.
    ++records_read_;
    if ((record_->core.flag & kSkippedFlags) != 0) continue;
    fill_read(read);
    return true;
  }
  return false;
}

void HtsReader::fill_read(tolp::Read& read) const {
  const bam1_t* record = record_.get();
  read.name.assign(bam_get_qname(record));
  const size_t length = static_cast<size_t>(record->core.l_qseq);
  const uint8_t* quality = bam_get_qual(record);
  // An empty sequence has no quality byte to look at, so the length is tested first.
  if (length > 0 && quality[0] == kMissingQuality)
    throw FormatError(failure("record without base qualities: " + read.name), path_);
  if (bam_get_l_aux(record) > 0) {
    std::array<const char*, kCommentTags.size()> tags{};
    for (size_t i = 0; i < kCommentTags.size(); ++i) tags[i] = z_tag(record, kCommentTags[i]);
    append_record_comment(read.name, z_tag(record, kFreeTextTag), tags);
  }
  read.sequence.resize(length);
  read.quality.resize(length);
  const uint8_t* packed = bam_get_seq(record);
  char* bases = &read.sequence[0];
  char* scores = &read.quality[0];
  if ((record->core.flag & BAM_FREVERSE) == 0) {
    // With length 5 this copies pairs at 0 and 2, and the next line takes the last base from the
    // high half of byte 2. Writing the test as i + 1 < length avoids the wrap that length - 1
    // would have at 0.
    for (size_t i = 0; i + 1 < length; i += 2) std::memcpy(bases + i, kBasePairs[packed[i / 2]].data(), 2);
    if (length % 2 == 1) bases[length - 1] = kBaseOfCode[packed[length / 2] >> 4];
    // A stored quality of 30 becomes 63, the character '?'.
    for (size_t i = 0; i < length; ++i) scores[i] = static_cast<char>(quality[i] + kPhredOffset);
    return;
  }
  // Stored as aligned to the reverse strand: back to the read as sequenced.
  for (size_t i = 0; i < length; ++i) {
    // Filling from the back reverses and complements in one pass: stored "AAC" comes out as "GTT",
    // and each score moves with its base.
    bases[length - 1 - i] = kComplementOfCode[bam_seqi(packed, i)];
    scores[length - 1 - i] = static_cast<char>(quality[i] + kPhredOffset);
  }
}

void HtsReader::check_complete() const {
  check_stream();
  bool cut = false;
  if (feeder_) {
    // The feeder's pipe cannot be searched for its end, so the last bytes it kept are compared
    // instead. A tail shorter than the marker counts as cut.
    const std::string tail = feeder_->tail();
    cut = format_ == bam &&
          (tail.size() != sizeof kBgzfEndOfFile ||
           std::memcmp(tail.data(), kBgzfEndOfFile, sizeof kBgzfEndOfFile) != 0);
  } else {
    // Only 0 means that the marker is missing. Other results, such as the one for a format that
    // has no marker, do not count as cut.
    cut = hts_check_EOF(file_.get()) == 0;
  }
  if (cut)
    throw TruncatedInputError(failure("the file ends without its end-of-file marker: it was cut "
                                      "short"),
                              path_);
}

void HtsReader::fail_record(int status) const {
  check_stream();
  // records_read_ counts the records that decoded, so the failing one is the next.
  const std::string place = "record " + std::to_string(records_read_ + 1);
  if (format_ == bam) {
    // fp is a union, and its bgzf member is the one in use for BAM. With neither a decompression
    // nor a CRC error noted there, the failure is taken as data that ran out within the record.
    const int errors = file_->fp.bgzf->errcode;
    if ((errors & (BGZF_ERR_ZLIB | BGZF_ERR_CRC)) == 0)
      throw TruncatedInputError(failure("the file ends inside " + place + ": it was cut short"),
                                path_);
    throw FormatError(failure("damaged compressed data at " + place), path_);
  }
  // A header without reference sequences rules out a missing reference, so such a CRAM gets the
  // plain message with the status below.
  if (format_ == cram && sam_hdr_nref(header_.get()) > 0)
    throw FormatError(failure(place + " cannot be decoded: the file is damaged, or the reference "
                                      "it was aligned to was not found (htslib looks for it "
                                      "through REF_PATH and REF_CACHE, or the UR of its @SQ "
                                      "lines)"),
                      path_);
  throw FormatError(failure(place + " cannot be decoded (status " + std::to_string(status) + ")"),
                    path_);
}

}  // namespace tolp_internal
