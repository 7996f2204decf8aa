#include "io/windowed_reader.h"

#include <algorithm>
#include <stdexcept>

#include "core/isolated_for.h"
#include "io/fastq_faults.h"

namespace tolp_internal {

namespace {

// Records whose lines are collected before their reads are built; slices
// smaller than kParallelRecords are built on the reading thread, where
// spreading them would cost more than it saves.
constexpr size_t kRecordsPerSlice = 16384;
constexpr size_t kParallelRecords = 8192;
constexpr size_t kRecordsPerTask = 2048;

}  // namespace

size_t WindowedReader::read(char* buffer, size_t length) {
  return window_.read(buffer, length, [this] { return refill(); });
}

bool WindowedReader::readLine(std::string& line) {
  const LineEnd end = window_.read_line(line, [this] { return refill(); });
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
    const Slice slice = collect_lines(wanted);
    build_reads(reads, filled, slice.records);
    filled += slice.records;
    if (!slice.fault.empty()) {
      reads.resize(filled);
      throw std::runtime_error(slice.fault);
    }
    if (slice.records < wanted) break;
  }
  reads.resize(filled);
}

WindowedReader::Slice WindowedReader::collect_lines(size_t wanted) {
  lines_.clear();
  ends_.clear();
  const auto take_line = [this] {
    const LineEnd end = window_.append_line(lines_, [this] { return refill(); });
    if (end != LineEnd::none) {
      ++lines_parsed_;
      ends_.push_back(lines_.size());
    }
    return end;
  };
  // Length of line `k` of the record just collected (1: sequence, 3: quality).
  const auto line_length = [this](size_t k) {
    const size_t* record = ends_.data() + ends_.size() - 4;
    return record[k] - record[k - 1];
  };
  Slice slice;
  while (slice.records < wanted) {
    const size_t start = lines_.size();
    if (take_line() == LineEnd::none) break;
    if (lines_.size() == start || lines_[start] != '@') {
      slice.fault = fastq_fault(invalid_read_name(lines_.substr(start)), source(), lines_parsed_);
      break;
    }
    LineEnd end = LineEnd::newline;
    for (int line = 1; line < 4 && end != LineEnd::none; ++line) end = take_line();
    if (end == LineEnd::none || cut_inside_quality(end == LineEnd::newline, line_length(3),
                                                   line_length(1))) {
      slice.fault = fastq_fault(kIncompleteRecord, source(), lines_parsed_);
      break;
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
      read.name.assign(lines_, name + 1, end[0] - name - 1);
      read.sequence.assign(lines_, end[0], end[1] - end[0]);
      read.quality.assign(lines_, end[2], end[3] - end[2]);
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
