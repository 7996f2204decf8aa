// The reading side shared by the FASTQ streams that decode into a buffer
// (plain, gzip, Zstandard): bytes, lines and blocks of reads handed out
// from the window that the stream refills.
//
// A block is parsed in slices of two steps. One pass over the window
// collects a slice's lines back to back and checks each record's name
// line; then the reads are built from those lines, spread over oneTBB's
// threads when the stream was opened for a parallel run. The first step is little more than
// a memchr and a memcpy, so a block's parsing no longer holds up the one
// thread that reads its input.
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
  // As IReader's parser, with the same faults at the same lines: a record
  // whose first line does not start with '@', or one cut short by the end
  // of the input (the reads before it stay in `reads`).
  void read_block(std::vector<tolp::Read>& reads, size_t n) override;

 protected:
  // `source` (the path) names the input in the parser's messages.
  WindowedReader(std::string source, bool parallel_parse)
      : IReader(std::move(source)), parallel_parse_(parallel_parse) {}
  // Puts fresh bytes in window_; false at the end of the input. Failures
  // of the stream throw.
  virtual bool refill() = 0;
  bool last_line_ended() const override { return last_line_ended_; }

  BufferedWindow window_;

 private:
  struct Slice {
    size_t records = 0;  // whole records collected
    std::exception_ptr fault;  // why collecting stopped early, with the place
  };
  // Collects the lines of up to `wanted` records into lines_ and ends_.
  Slice collect_lines(size_t wanted);
  // Parses up to `wanted` records into reads[first], ... on this thread,
  // straight from the window where a record lies whole in it.
  Slice parse_in_window(std::vector<tolp::Read>& reads, size_t first, size_t wanted);
  // Puts the reads of the collected records at reads[first], ...
  void build_reads(std::vector<tolp::Read>& reads, size_t first, size_t records) const;

  bool parallel_parse_;
  bool last_line_ended_ = true;
  std::string lines_;         // the slice's lines, without their '\n'
  std::vector<size_t> ends_;  // end of each line in lines_
};

}  // namespace tolp_internal

#endif
