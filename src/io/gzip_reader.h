// gzip-compressed FASTQ input, decoded with ISA-L. Any gzip file reads:
// one member or several in a row (as their concatenation), with any of the
// optional header fields. Decoding is strict, as `gzip -t` is: every
// member's CRC-32 and length are checked, and a member that ends before
// its full 8-byte trailer is a truncated input even when the cut falls
// where the deflate data could end. After the last member, zero bytes
// (padding that some tools add) are ignored; any other bytes there are not
// a gzip member and fail the read ("trailing bytes after the last member"),
// and that includes a member after the padding, which gzip does not read.
//
// BGZF input (bgzip, htslib) is a series of small members that each state
// their own size. With `parallel_members` set and a BGZF first member, the
// reader decodes batches of members on oneTBB's workers (see BgzfBatch)
// and goes back to streaming at the first member that is not BGZF. The
// text, and the failure of a damaged file, are the same either way.
//
// With `parallel_members` set the reader also decodes ahead: while the
// caller parses one window of text, a oneTBB task decodes the next, so
// decoding and parsing overlap even for a single-member file. Whoever gets
// to the next window first decodes it (the task, or the reader itself when
// no thread was free), so the reader never waits for a task that has not
// started.
#ifndef TOLP_IO_GZIP_READER_H
#define TOLP_IO_GZIP_READER_H

#include <exception>
#include <memory>
#include <string>

#include <isa-l/igzip_lib.h>

#include "io/bgzf_batch.h"
#include "io/chunked_input.h"
#include "io/peeked_file.h"
#include "io/windowed_reader.h"

namespace tolp_internal {

class GzipReader : public WindowedReader {
 public:
  // Checks the gzip signature first, so a missing or foreign file reports
  // that rather than an open failure.
  explicit GzipReader(const std::string& path, bool parallel_members = false);
  // Goes on from a file opened already, its first bytes in `peeked.head`
  // (the signature is checked there).
  GzipReader(const std::string& path, PeekedFile peeked, bool parallel_members);

  ~GzipReader() override;
  GzipReader(const GzipReader&) = delete;
  GzipReader& operator=(const GzipReader&) = delete;

  uint64_t bytes_consumed() const override { return input_.bytes_read(); }

 private:
  struct ReadAhead;
  enum class Stage { kBetweenMembers, kDeflate, kTrailer, kEnd };

  // False at a clean end of the input. Any failure throws
  // "gzip read failed: PATH: REASON", and keeps throwing, so a damaged file
  // never passes for a shorter complete one. The error keeps the kind of
  // the step's fault (core/errors.h) and names the path.
  bool refill() override;
  // Fills `out` (one window) with the next text; 0 at the end.
  size_t produce(char* out);
  size_t copy_from_batch(char* out, size_t room);
  size_t inflate_stream(char* out, size_t room);
  // Hands the next window to a task; finish_read_ahead() takes it back.
  void start_read_ahead();
  size_t finish_read_ahead();
  // Each step throws a FormatError or TruncatedInputError with the bare
  // reason; a failing read of the file throws an OpenError.
  void start_member();
  size_t inflate_into(char* out, size_t room);
  void check_trailer();
  void skip_padding();

  std::string path_;
  ChunkedInput input_;
  std::unique_ptr<inflate_state> inflater_;
  std::unique_ptr<char[]> windows_[2];
  int current_ = 0;  // the window the caller reads
  // Set while BGZF members are decoded in batches.
  std::unique_ptr<BgzfBatch> batch_;
  size_t batch_ready_ = 0;   // verified members in the batch
  size_t batch_next_ = 0;    // next one to hand out
  size_t batch_offset_ = 0;  // text of that member already handed out
  bool batch_more_ = true;  // the input may go on with a full batch
  Stage stage_ = Stage::kBetweenMembers;
  bool member_seen_ = false;
  std::exception_ptr failure_;  // the first failure, thrown again by every later refill
  // Shared with the decoding task, which may outlive the reader.
  std::shared_ptr<ReadAhead> ahead_;
  bool ahead_pending_ = false;
};

}  // namespace tolp_internal

#endif
