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
#ifndef TOLP_IO_GZIP_READER_H
#define TOLP_IO_GZIP_READER_H

#include <memory>
#include <string>

#include <isa-l/igzip_lib.h>

#include "io/bgzf_batch.h"
#include "io/buffered_window.h"
#include "io/chunked_input.h"
#include "io/reader.h"

namespace tolp_internal {

class GzipReader : public IReader {
 public:
  // Checks the gzip signature first, so a missing or foreign file reports
  // that rather than an open failure.
  explicit GzipReader(const std::string& path, bool parallel_members = false);

  size_t read(char* buffer, size_t length) override;
  bool readLine(std::string& line) override;

 private:
  enum class Stage { kBetweenMembers, kDeflate, kTrailer, kEnd };

  // False at a clean end of the input. Any failure throws
  // "gzip read failed: PATH: REASON", and keeps throwing, so a damaged file
  // never passes for a shorter complete one.
  bool refill();
  bool refill_from_batch();
  bool refill_streaming();
  // Each step throws std::runtime_error with the bare reason.
  void start_member();
  size_t inflate_into(char* out, size_t room);
  void check_trailer();
  void skip_padding();

  std::string path_;
  ChunkedInput input_;
  std::unique_ptr<inflate_state> inflater_;
  std::unique_ptr<char[]> output_;
  // Set while BGZF members are decoded in batches.
  std::unique_ptr<BgzfBatch> batch_;
  size_t batch_ready_ = 0;  // verified members in the batch
  size_t batch_next_ = 0;   // next one to hand out
  bool batch_more_ = true;  // the input may go on with a full batch
  BufferedWindow window_;
  Stage stage_ = Stage::kBetweenMembers;
  bool member_seen_ = false;
  std::string failure_;
};

}  // namespace tolp_internal

#endif
