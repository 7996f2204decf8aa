// Reads of a SAM, BAM or CRAM input, decoded by htslib: each primary
// record becomes a read in file order. Secondary and supplementary
// records are skipped (their reads appear once, as the primary record);
// a reverse-strand record is turned back to the orientation it was
// sequenced in (sequence reverse-complemented, IUPAC codes too, and
// quality reversed). The name is QNAME with the comment of its tags
// (io/alignment_comment.h); qualities are Phred+33. A record without
// qualities fails the read: a read cannot pass on without them.
//
// Aligned CRAM needs its reference, which htslib looks up as it always
// does (REF_PATH, REF_CACHE, the @SQ lines' UR); when REF_PATH is not set
// it is set to the local reference cache, so a run never waits on a
// download from the EBI's server, which htslib would otherwise try.
#ifndef TOLP_IO_HTS_READER_H
#define TOLP_IO_HTS_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/hts_handles.h"
#include "io/peeked_file.h"
#include "io/reader.h"
#include "io/stream_feeder.h"

namespace tolp_internal {

class HtsReader : public IReader {
 public:
  // Opens the file at `path`; failures throw an OpenError ("Failed to
  // open alignment file: PATH: REASON") or a FormatError (not SAM, BAM or
  // CRAM, or no valid header). `parallel_decode` gives htslib a pool of
  // threads, as many as the run may use (oneTBB's arena, capped by the
  // run's global_control).
  HtsReader(const std::string& path, bool parallel_decode);
  // Goes on from a file opened already whose first bytes are
  // `peeked.head`: a regular file is read again from its start, a stream
  // (also a pipe named .bam) is passed on through a StreamFeeder, which
  // sees its last bytes for the end-of-file check.
  HtsReader(const std::string& path, PeekedFile peeked, bool parallel_decode);
  ~HtsReader() override;

  // Records have no text to hand out: read() throws, read_line() ends.
  size_t read(char* buffer, size_t length) override;
  bool read_line(std::string& line) override;
  void read_block(std::vector<tolp::Read>& reads, size_t n) override;
  uint64_t bytes_consumed() const override;

 private:
  void open(FileDescriptor file, bool parallel_decode);
  // The next primary record into `read`; false at the end of the input.
  bool next_read(tolp::Read& read);
  void fill_read(tolp::Read& read) const;
  // At the end of the records: a BAM without its end-of-file member was cut.
  void check_complete() const;
  [[noreturn]] void fail_record(int status) const;
  // A failed read of the stream, when there is one, is what went wrong.
  void check_stream() const;
  // "BAM read failed: PATH: " + reason, with the file's own format.
  std::string failure(const std::string& reason) const;

  std::string path_;
  // Destroyed after file_, whose close wakes a feeder waiting to send.
  std::unique_ptr<StreamFeeder> feeder_;
  int fd_ = -1;  // file_'s descriptor, for its position; owned by file_
  HtsFilePtr file_;
  SamHeaderPtr header_;
  BamRecordPtr record_;
  htsExactFormat format_ = unknown_format;  // sam, bam or cram once open
  uint64_t records_read_ = 0;  // every record, primary or not
  bool ended_ = false;
};

}  // namespace tolp_internal

#endif
