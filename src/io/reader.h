// Byte, line and read-block source. The FASTQ parser is the default
// read_block, written only in terms of read_line, so every line-capable
// stream is a FASTQ source without code of its own.
#ifndef TOLP_IO_READER_H
#define TOLP_IO_READER_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/read.h"

namespace tolp_internal {

class IReader {
 public:
  virtual ~IReader() = default;
  // Copies up to `length` decoded bytes; fewer means the input has ended.
  virtual size_t read(char* buffer, size_t length) = 0;
  // Next line without its '\n', and without a '\r' just before it (CR LF
  // line ends); false with `line` empty at the end.
  virtual bool read_line(std::string& line) = 0;
  // The same, appended to what `line` holds already; a reader that keeps
  // its text in a window appends from there without a copy in between.
  virtual bool append_line(std::string& line);
  // Replaces `reads` with at most `n` reads; fewer means the input is
  // exhausted. Empty lines at the end of the input are no records and end
  // it. A faulty record throws a FormatError (a TruncatedInputError for a
  // cut one) whose message names the input and the line (fastq_faults.h
  // says what a record must be); the reads before it stay in `reads`.
  virtual void read_block(std::vector<tolp::Read>& reads, size_t n);
  // Bytes taken from the input file so far (compressed bytes for a
  // compressed file), for progress reports; any thread may ask while the
  // reader works. 0 where there is no file.
  virtual uint64_t bytes_consumed() const { return 0; }
  // Records read_block has handed out so far, for progress reports; any
  // thread may ask while the reader works. 0 for readers that do not count
  // (those using the default read_block); a reader over another reader
  // answers for it.
  virtual uint64_t records_delivered() const {
    return records_delivered_.load(std::memory_order_relaxed);
  }
  // False for readers whose reads have no qualities (FASTA), which a
  // stream's name cannot tell before it is opened.
  virtual bool has_qualities() const { return true; }

 protected:
  IReader() = default;
  // `source` names the input in the parser's messages.
  explicit IReader(std::string source) : source_(std::move(source)) {}

  const std::string& source() const { return source_; }
  // Called by read_block with the records it hands out.
  void count_delivered(size_t records) {
    records_delivered_.fetch_add(records, std::memory_order_relaxed);
  }
  // Whether the line that read_line gave last ended with '\n'. Only then is
  // a short last quality line a sign of a cut input; a reader that cannot
  // tell answers true.
  virtual bool last_line_ended() const { return true; }
  // The same question asked of another reader, for a reader whose lines
  // are those of the reader it wraps.
  static bool last_line_ended(const IReader& lines) { return lines.last_line_ended(); }
  // Called after an empty line where a record should start: true when
  // only empty lines (LF or CR LF) follow it to the end of the input, which
  // then ends there, as editors and some tools leave files; false at the
  // first line that is not empty, and the empty line is a bad record start.
  // Takes the lines it looks at (counted in lines_parsed_).
  bool only_empty_lines_follow();
  // The read_block of a reader that makes one record at a time:
  // `next(read)` fills a read and returns false at the end of the input.
  // Reuses the strings of the reads already in `reads`, keeping their
  // capacity; on a throw, the reads made before it stay and are counted.
  template <typename NextRecord>
  void fill_block(std::vector<tolp::Read>& reads, size_t n, NextRecord next) {
    size_t count = 0;
    try {
      while (count < n) {
        if (count == reads.size()) reads.emplace_back();
        if (!next(reads[count])) break;
        ++count;
      }
    } catch (...) {
      reads.resize(count);
      count_delivered(count);
      throw;
    }
    reads.resize(count);
    count_delivered(count);
  }

  // Lines the FASTQ parsers have taken from the input, shared by every
  // parsing path of a reader so that line numbers stay right when blocks
  // come from either.
  size_t lines_parsed_ = 0;

 private:
  std::string source_;
  std::atomic<uint64_t> records_delivered_{0};
};

}  // namespace tolp_internal

#endif
