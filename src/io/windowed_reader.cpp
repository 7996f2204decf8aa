#include "io/windowed_reader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>

#include "core/isolated_for.h"
#include "core/reused_string.h"
#include "io/fastq_faults.h"

namespace tolp_internal {

namespace {

// Records whose lines are collected before their reads are built; slices
// smaller than kParallelRecords are built on the reading thread, where
// spreading them would cost more than it saves.
constexpr size_t kRecordsPerSlice = 16384;
// A slice also ends once its lines pass this many bytes, so that a block
// of long reads is not copied whole into lines_ before its reads are
// built. 16384 records of 300-base reads stay below it.
constexpr size_t kSliceBytes = size_t{16} << 20;
constexpr size_t kParallelRecords = 8192;
constexpr size_t kRecordsPerTask = 2048;

}  // namespace

size_t WindowedReader::read(char* buffer, size_t length) {
  return window_.read(buffer, length, [this] { return next_window(); });
}

bool WindowedReader::read_line(std::string& line) {
  const LineEnd end = window_.read_line(line, [this] { return next_window(); });
  last_line_ended_ = end == LineEnd::newline;
  return end != LineEnd::none;
}

bool WindowedReader::append_line(std::string& line) {
  const LineEnd end = window_.append_line(line, [this] { return next_window(); });
  last_line_ended_ = end == LineEnd::newline;
  return end != LineEnd::none;
}

void WindowedReader::read_block(std::vector<tolp::Read>& reads, size_t n) {
  // The reads already in `reads` are overwritten rather than rebuilt, so a
  // recycled block reuses the capacity of its strings.
  size_t filled = 0;
  if (reads.capacity() < n) reads.reserve(std::min<size_t>(n, 65535));
  // Lines are collected for a slice of the block at a time, so the copy of
  // the text never grows beyond a slice.
  while (filled < n) {
    const size_t wanted = std::min(n - filled, kRecordsPerSlice);
    Slice slice;
    if (parallel_parse_) {
      slice = collect_lines(wanted);
      build_reads(reads, filled, slice.records);
    } else {
      slice = parse_in_window(reads, filled, wanted);
    }
    filled += slice.records;
    if (slice.fault) {
      reads.resize(filled);
      count_delivered(filled);
      std::rethrow_exception(slice.fault);
    }
    if (slice.records < wanted && !slice.bytes_full) break;
  }
  reads.resize(filled);
  count_delivered(filled);
}

bool WindowedReader::next_window() {
  if (nul_at_ < window_.filled) nul_taken_ = true;
  if (!refill()) return false;
  find_nul(0);
  return true;
}

void WindowedReader::find_nul(size_t from) {
  const void* nul = std::memchr(window_.data + from, '\0', window_.filled - from);
  nul_at_ = nul == nullptr ? window_.filled
                           : static_cast<size_t>(static_cast<const char*>(nul) - window_.data);
}

namespace {

// The length of a line without the '\r' of a CR LF line end.
size_t without_cr(const char* line, size_t length) {
  return length > 0 && line[length - 1] == '\r' ? length - 1 : length;
}

// The line from `start` to the '\n' at `newline`, without its line end.
std::string_view line_before(const char* start, const char* newline) {
  return std::string_view(start, without_cr(start, static_cast<size_t>(newline - start)));
}

}  // namespace

WindowedReader::Slice WindowedReader::parse_in_window(std::vector<tolp::Read>& reads,
                                                      size_t first, size_t wanted) {
  Slice slice;
  while (slice.records < wanted) {
    const size_t at = first + slice.records;
    if (reads.size() <= at) reads.resize(at + 1);
    // A sound record that lies whole in the window, before its next NUL
    // byte, is built straight from it. Anything else (a record cut by the
    // window's end, the input's end, a fault) takes the line-by-line path,
    // whose checks and messages hold for every record.
    const char* start = window_.data + window_.position;
    const char* end = window_.data + window_.filled;
    const char* line_end[4];
    const char* next = start;
    int lines = 0;
    if (start < end && *start == '@') {
      for (; lines < 4; ++lines) {
        line_end[lines] = static_cast<const char*>(std::memchr(next, '\n', end - next));
        if (line_end[lines] == nullptr) break;
        next = line_end[lines] + 1;
      }
    }
    if (lines == 4 && next <= window_.data + nul_at_) {
      const RecordLines record = {
          line_before(start, line_end[0]), line_before(line_end[0] + 1, line_end[1]),
          line_before(line_end[1] + 1, line_end[2]), line_before(line_end[2] + 1, line_end[3])};
      if (!check_record(record, true, true)) {
        tolp::Read& read = reads[at];
        assign_reused(read.name, record[0].data() + 1, record[0].size() - 1);
        assign_reused(read.sequence, record[1].data(), record[1].size());
        assign_reused(read.quality, record[3].data(), record[3].size());
        window_.position = static_cast<size_t>(next - window_.data);
        lines_parsed_ += 4;
        ++slice.records;
        continue;
      }
    }
    const Slice one = collect_lines(1);
    build_reads(reads, at, one.records);
    slice.records += one.records;
    if (one.fault || one.records == 0) {
      slice.fault = one.fault;
      break;
    }
  }
  return slice;
}

WindowedReader::Slice WindowedReader::collect_lines(size_t wanted) {
  lines_.clear();
  ends_.clear();
  const auto take_line = [this] {
    const LineEnd end = window_.append_line(lines_, [this] { return next_window(); });
    if (end != LineEnd::none) {
      ++lines_parsed_;
      ends_.push_back(lines_.size());
    }
    return end;
  };
  // The lines of the record just collected, which starts at `start`.
  const auto record_lines = [this](size_t start) {
    const size_t* end = ends_.data() + ends_.size() - 4;
    RecordLines record;
    for (int k = 0; k < 4; ++k) {
      const size_t from = k == 0 ? start : end[k - 1];
      record[k] = std::string_view(lines_.data() + from, end[k] - from);
    }
    return record;
  };
  Slice slice;
  while (slice.records < wanted) {
    if (lines_.size() >= kSliceBytes) {
      slice.bytes_full = true;
      break;
    }
    const size_t start = lines_.size();
    if (take_line() == LineEnd::none) break;
    const size_t name_line = lines_parsed_;
    if (lines_.size() == start) {
      ends_.pop_back();
      if (only_empty_lines_follow()) break;
    }
    if (lines_.size() == start || lines_[start] != '@') {
      slice.fault = std::make_exception_ptr(
          invalid_read_name_fault(lines_.substr(start), source(), name_line));
      break;
    }
    LineEnd end = LineEnd::newline;
    for (int line = 1; line < 4 && end != LineEnd::none; ++line) end = take_line();
    if (end == LineEnd::none) {
      slice.fault = std::make_exception_ptr(incomplete_record_fault(source(), lines_parsed_));
      break;
    }
    // Only a record that took a window's NUL byte, or followed bytes that
    // did, is scanned for one; its lines lie back to back in lines_.
    const bool nul_free = !nul_taken_ && window_.position <= nul_at_;
    const RecordLines record = record_lines(start);
    if (const RecordCheck check = check_record(record, end == LineEnd::newline, nul_free)) {
      slice.fault = record_fault(check, record, source(), name_line);
      break;
    }
    if (!nul_free) {
      nul_taken_ = false;
      find_nul(window_.position);
    }
    ++slice.records;
  }
  return slice;
}

void WindowedReader::build_reads(std::vector<tolp::Read>& reads, size_t first,
                                 size_t records) const {
  if (reads.size() < first + records) reads.resize(first + records);
  const auto build = [&](size_t from, size_t to) {
    for (size_t r = from; r < to; ++r) {
      const size_t* end = &ends_[4 * r];
      const size_t name = r == 0 ? 0 : ends_[4 * r - 1];
      tolp::Read& read = reads[first + r];
      assign_reused(read.name, lines_.data() + name + 1, end[0] - name - 1);
      assign_reused(read.sequence, lines_.data() + end[0], end[1] - end[0]);
      assign_reused(read.quality, lines_.data() + end[2], end[3] - end[2]);
    }
  };
  if (!parallel_parse_ || records < kParallelRecords) {
    build(0, records);
    return;
  }
  const size_t tasks = (records + kRecordsPerTask - 1) / kRecordsPerTask;
  isolated_parallel_for(tasks, [&](size_t t) {
    build(t * kRecordsPerTask, std::min(records, (t + 1) * kRecordsPerTask));
  });
}

}  // namespace tolp_internal
