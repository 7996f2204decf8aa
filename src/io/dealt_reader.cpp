#include "io/dealt_reader.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/errors.h"

namespace tolp_internal {

namespace {

FormatError unmated_records(const std::string& path, uint64_t records, size_t ways) {
  const uint64_t left = records % ways;
  const std::string counted =
      path + ": " + std::to_string(records) + (records == 1 ? " record, " : " records, ");
  if (ways == 2)
    return FormatError(counted + "an odd number for an interleaved input (R1, R2, R1, ...): " +
                           "the last record, " + std::to_string(records) + ", has no mate",
                       path);
  return FormatError(counted + "not a multiple of " + std::to_string(ways) +
                         " for an input dealt to " + std::to_string(ways) + " slots: the last " +
                         std::to_string(left) + " have no mates",
                     path);
}

// Records dealt to a view and not yet taken, in order: [head, tail) of
// `slots`. Taken slots keep the strings the view gave back in exchange,
// so dealing reuses their capacity instead of allocating.
struct Waiting {
  std::vector<tolp::Read> slots;
  size_t head = 0;
  size_t tail = 0;

  size_t count() const { return tail - head; }
  void put(tolp::Read& read) {
    if (tail == slots.size()) slots.emplace_back();
    std::swap(slots[tail++], read);
  }
  tolp::Read& take() { return slots[head++]; }
  void rewind_when_empty() {
    if (head == tail) head = tail = 0;
  }
};

}  // namespace

// What the views share: the one reader and what it dealt ahead. One view
// at a time reads the input (reading_); the records waiting for each view
// have a lock of their own (waiting_lock_), held only to move records, so
// a view whose records are waiting takes them while another view parses.
class DealtInput {
 public:
  DealtInput(InputReader input, std::string path, size_t ways)
      : input_(std::move(input)), path_(std::move(path)), waiting_(ways) {}

  // Replaces `reads` with up to `n` records of `view`; returns as a
  // reader's read_block does, throwing the input's fault once the view's
  // records before it are out.
  void read_block(size_t view, std::vector<tolp::Read>& reads, size_t n) {
    size_t filled = 0;
    take_waiting(view, reads, filled, n);
    if (filled < n) {
      const std::lock_guard<std::mutex> reading(reading_);
      // Another view may have dealt this one's records while it waited.
      take_waiting(view, reads, filled, n);
      if (filled < n && !ended_ && !failure_) deal(view, reads, filled, n);
      if (filled < n && failure_) {
        reads.resize(filled);
        std::rethrow_exception(failure_);
      }
    }
    reads.resize(filled);
  }

  uint64_t bytes_consumed() const { return input_.reader().bytes_consumed(); }
  bool has_qualities() const { return input_.reader().has_qualities(); }

 private:
  static void give(std::vector<tolp::Read>& reads, size_t& filled, tolp::Read& read) {
    if (reads.size() <= filled) reads.emplace_back();
    std::swap(reads[filled++], read);
  }

  void take_waiting(size_t view, std::vector<tolp::Read>& reads, size_t& filled, size_t n) {
    const std::lock_guard<std::mutex> lock(waiting_lock_);
    Waiting& own = waiting_[view];
    while (filled < n && own.count() > 0) give(reads, filled, own.take());
    own.rewind_when_empty();
  }

  // Reads the groups of records `view` still wants and deals them; called
  // with reading_ held.
  void deal(size_t view, std::vector<tolp::Read>& reads, size_t& filled, size_t n) {
    const size_t ways = waiting_.size();
    const size_t wanted = (n - filled) * ways;
    try {
      input_->read_block(scratch_, wanted);
    } catch (...) {
      failure_ = std::current_exception();
    }
    size_t got = scratch_.size();
    if (!failure_ && got < wanted) {
      ended_ = true;
      if ((records_ + got) % ways != 0) {
        failure_ = std::make_exception_ptr(unmated_records(path_, records_ + got, ways));
        // The records without mates go to no view.
        got -= (records_ + got) % ways;
      }
    }
    records_ += scratch_.size();
    // Every read asks for whole groups, so record r of this piece belongs
    // to view r % ways; a faulty input may stop inside a group, whose
    // records before the fault are still dealt.
    const std::lock_guard<std::mutex> lock(waiting_lock_);
    for (size_t r = 0; r < got; ++r) {
      const size_t to = r % ways;
      if (to == view)
        give(reads, filled, scratch_[r]);
      else
        waiting_[to].put(scratch_[r]);
    }
  }

  std::mutex reading_;  // held while a view reads the input
  InputReader input_;
  const std::string path_;
  std::vector<tolp::Read> scratch_;  // the last piece read, before dealing
  uint64_t records_ = 0;             // records read from the input
  bool ended_ = false;
  std::exception_ptr failure_;  // the input's fault, thrown to every view that reaches it

  std::mutex waiting_lock_;
  std::vector<Waiting> waiting_;  // per view
};

namespace {

class DealtView : public IReader {
 public:
  DealtView(std::shared_ptr<DealtInput> input, const std::string& path, size_t view)
      : IReader(path), input_(std::move(input)), view_(view) {}

  void read_block(std::vector<tolp::Read>& reads, size_t n) override {
    try {
      input_->read_block(view_, reads, n);
    } catch (...) {
      count_delivered(reads.size());
      throw;
    }
    count_delivered(reads.size());
  }
  // A dealt input hands out records only: its bytes belong to all views.
  size_t read(char*, size_t) override { throw bytes_of_dealt_input(); }
  bool read_line(std::string&) override { throw bytes_of_dealt_input(); }
  // The first view answers for the file, so that a run's progress counts
  // its bytes once.
  uint64_t bytes_consumed() const override { return view_ == 0 ? input_->bytes_consumed() : 0; }
  bool has_qualities() const override { return input_->has_qualities(); }

 private:
  std::logic_error bytes_of_dealt_input() const {
    return std::logic_error("Internal error: bytes asked of an input whose records are dealt");
  }

  std::shared_ptr<DealtInput> input_;
  size_t view_;
};

}  // namespace

std::vector<InputReader> deal_records(InputReader input, const std::string& path, size_t ways) {
  if (ways < 2) throw std::logic_error("Internal error: records dealt to fewer than two views");
  auto shared = std::make_shared<DealtInput>(std::move(input), path, ways);
  std::vector<InputReader> views;
  views.reserve(ways);
  for (size_t view = 0; view < ways; ++view)
    views.emplace_back(std::make_unique<DealtView>(shared, path, view));
  return views;
}

}  // namespace tolp_internal
