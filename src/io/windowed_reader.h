// The reading side shared by the FASTQ streams that decode into a buffer
// (plain, gzip, Zstandard): bytes, lines and blocks of reads handed out
// from the window that the stream refills.
//
// A block is parsed in slices of two steps. One pass over the window
// collects a slice's lines back to back and checks each record
// (fastq_faults.h); then the reads are built from those lines, spread over
// oneTBB's threads when the stream was opened for a parallel run. The first
// step is little more than a memchr and a memcpy, so a block's parsing no
// longer holds up the one thread that reads its input.
#ifndef TOLP_IO_WINDOWED_READER_H
#define TOLP_IO_WINDOWED_READER_H

#include <cstddef>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "io/buffered_window.h"
#include "io/reader.h"

namespace tolp_internal {

class WindowedReader : public IReader {
 public:
  size_t read(char* buffer, size_t length) override;
  bool read_line(std::string& line) override;
  bool append_line(std::string& line) override;
  // As IReader's parser, accepting the same records and failing with the
  // same faults at the same lines (the reads before a fault stay in
  // `reads`).
  void read_block(std::vector<tolp::Read>& reads, size_t n) override;

 protected:
  // `source` (the path) names the input in the parser's messages.
  WindowedReader(std::string source, bool parallel_parse)
      : IReader(std::move(source)), parallel_parse_(parallel_parse) {}
  // Puts fresh bytes in window_; false at the end of the input. Failures
  // of the stream throw. Called only once window_ is used up, and only
  // through next_window().
  virtual bool refill() = 0;
  bool last_line_ended() const override { return last_line_ended_; }

  BufferedWindow window_;

 private:
  struct Slice {
    size_t records = 0;  // whole records collected
    bool bytes_full = false;  // ended by kSliceBytes, not by the input
    std::exception_ptr fault;  // why collecting stopped early, with the place
  };
  // Collects the lines of up to `wanted` records into lines_ and ends_.
  Slice collect_lines(size_t wanted);
  // Parses up to `wanted` records into reads[first], ... on this thread,
  // straight from the window where a record lies whole in it.
  Slice parse_in_window(std::vector<tolp::Read>& reads, size_t first, size_t wanted);
  // Puts the reads of the collected records at reads[first], ...
  void build_reads(std::vector<tolp::Read>& reads, size_t first, size_t records) const;

  // refill() and a scan of the fresh window for its first NUL byte. One
  // scan of a whole window costs less than one per record, and a record
  // that lies before the NUL needs no scan of its own.
  bool next_window();
  // Sets nul_at_ to the first NUL at or after window offset `from`.
  void find_nul(size_t from);

  bool parallel_parse_;
  bool last_line_ended_ = true;
  // Offset of the window's first NUL byte not yet found in a record
  // (window_.filled when there is none); nul_taken_: an earlier window's
  // NUL byte has been taken since a record was last scanned for one.
  size_t nul_at_ = 0;
  bool nul_taken_ = false;
  std::string lines_;         // the slice's lines, without their '\n'
  std::vector<size_t> ends_;  // end of each line in lines_
};

}  // namespace tolp_internal

#endif
