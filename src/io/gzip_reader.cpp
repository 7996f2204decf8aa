#include "io/gzip_reader.h"

#include <algorithm>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <tbb/task_arena.h>

#include "core/errors.h"
#include "io/gzip_member.h"
#include "io/magic_prefix.h"

namespace tolp_internal {

namespace {

// ISA-L decodes fastest into a large output buffer; reads of a whole MiB
// keep the system calls few.
constexpr size_t kInputChunk = size_t{1} << 20;
constexpr size_t kWindowSize = size_t{256} << 10;

// The file to decode, once its first bytes are known to be gzip's.
FileDescriptor checked_file(PeekedFile& peeked, const std::string& path) {
  check_magic_prefix(peeked.head, path, kGzipSignature, "gzip");
  return std::move(peeked.file);
}

// The bare reasons; refill() puts the path and "gzip read failed" around them.
[[noreturn]] void malformed(const char* reason) { throw FormatError(reason); }
[[noreturn]] void cut_short() { throw TruncatedInputError("unexpected end of file"); }

}  // namespace

// The next window, decoded by whichever thread claims it first. `state`
// moves kQueued -> kRunning -> kDone; a task that finds it in any other
// state has nothing to do (the reader took the work, or is gone).
struct GzipReader::ReadAhead {
  enum State : int { kIdle, kQueued, kRunning, kDone };
  std::atomic<int> state{kIdle};
  // Tasks enqueued and not yet finished. A task whose work the reader
  // took itself stays queued until a thread is free; the next window is
  // then left to it instead of queueing another.
  std::atomic<int> tasks{0};
  GzipReader* reader = nullptr;  // used only by the claimant
  char* out = nullptr;
  size_t produced = 0;
  std::exception_ptr error;

  // The reader sleeps here while a task decodes its next window: that
  // takes longer than parsing a window, so a reader that spun on
  // sched_yield instead spent most of a run in the kernel, and on a busy
  // machine took the processor from the very task it waited for.
  std::mutex done_mutex;
  std::condition_variable done_signal;

  bool claim() {
    int queued = kQueued;
    return state.compare_exchange_strong(queued, kRunning);
  }
  void run() {
    try {
      produced = reader->produce(out);
    } catch (...) {
      error = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(done_mutex);
      state.store(kDone, std::memory_order_release);
    }
    done_signal.notify_one();
  }
  void wait_done() {
    std::unique_lock<std::mutex> lock(done_mutex);
    done_signal.wait(lock, [this] { return state.load(std::memory_order_acquire) == kDone; });
  }
};

GzipReader::GzipReader(const std::string& path, bool parallel_members)
    : GzipReader(path, open_with_magic_prefix(path, kGzipSignature, "gzip"), parallel_members) {}

GzipReader::GzipReader(const std::string& path, PeekedFile peeked, bool parallel_members)
    : WindowedReader(path, parallel_members),
      path_(path),
      input_(checked_file(peeked, path), kInputChunk, peeked.head),
      // isal_inflate_init sets up what decoding reads; its tables need no zeroing.
      inflater_(new inflate_state) {
  isal_inflate_init(inflater_.get());
  windows_[0].reset(new char[kWindowSize]);
  if (parallel_members) {
    batch_ = std::make_unique<BgzfBatch>();
    windows_[1].reset(new char[kWindowSize]);
    ahead_ = std::make_shared<ReadAhead>();
    ahead_->reader = this;
  }
  window_.data = windows_[0].get();
}

GzipReader::~GzipReader() {
  if (!ahead_) return;
  // A task that has not started finds the work withdrawn; one that has
  // must finish before the reader's state goes away.
  if (ahead_pending_ && !ahead_->claim()) ahead_->wait_done();
  // Give a queued task a moment to run and let go of the shared state, so
  // nothing of this reader outlives it; the engines destroy readers once
  // their workers are idle, so this takes microseconds.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (ahead_->tasks.load(std::memory_order_acquire) > 0 &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::yield();
}

bool GzipReader::refill() {
  if (failure_) std::rethrow_exception(failure_);
  try {
    size_t produced = 0;
    if (ahead_pending_) {
      produced = finish_read_ahead();
      current_ ^= 1;
    } else {
      produced = produce(windows_[current_].get());
    }
    // The caller is done with the other window: decode the next text into it.
    if (ahead_ && produced > 0) start_read_ahead();
    window_.data = windows_[current_].get();
    window_.position = 0;
    window_.filled = produced;
    return produced > 0;
  } catch (const std::runtime_error& e) {
    failure_ = rephrased(e, "gzip read failed: " + path_ + ": " + e.what(), path_);
    std::rethrow_exception(failure_);
  }
}

void GzipReader::start_read_ahead() {
  ahead_->out = windows_[current_ ^ 1].get();
  ahead_->produced = 0;
  ahead_->error = nullptr;
  ahead_->state.store(ReadAhead::kQueued, std::memory_order_seq_cst);
  ahead_pending_ = true;
  if (ahead_->tasks.load(std::memory_order_seq_cst) > 0) return;
  ahead_->tasks.fetch_add(1);
  std::shared_ptr<ReadAhead> ahead = ahead_;
  tbb::task_arena(tbb::task_arena::attach()).enqueue([ahead] {
    if (ahead->claim()) ahead->run();
    ahead->tasks.fetch_sub(1, std::memory_order_release);
  });
}

size_t GzipReader::finish_read_ahead() {
  ahead_pending_ = false;
  if (ahead_->claim())
    ahead_->run();
  else
    ahead_->wait_done();
  ahead_->state.store(ReadAhead::kIdle);
  if (ahead_->error) std::rethrow_exception(ahead_->error);
  return ahead_->produced;
}

size_t GzipReader::produce(char* out) {
  size_t produced = batch_ ? copy_from_batch(out, kWindowSize) : 0;
  // The batches end where the input stops being BGZF; streaming goes on
  // from there within the same window.
  if (!batch_) produced += inflate_stream(out + produced, kWindowSize - produced);
  return produced;
}

size_t GzipReader::copy_from_batch(char* out, size_t room) {
  size_t copied = 0;
  while (copied < room) {
    if (batch_next_ < batch_ready_) {
      const size_t size = batch_->text_size(batch_next_);
      const size_t take = std::min(size - batch_offset_, room - copied);
      std::memcpy(out + copied, batch_->text(batch_next_) + batch_offset_, take);
      copied += take;
      batch_offset_ += take;
      if (batch_offset_ == size) {
        ++batch_next_;
        batch_offset_ = 0;
      }
      continue;
    }
    if (!batch_more_) {
      batch_.reset();
      break;
    }
    batch_ready_ = batch_->fill(input_);
    batch_next_ = 0;
    batch_offset_ = 0;
    batch_more_ = batch_ready_ == BgzfBatch::kMaxMembers;
    if (batch_ready_ > 0) member_seen_ = true;
  }
  return copied;
}

size_t GzipReader::inflate_stream(char* out, size_t room) {
  size_t produced = 0;
  while (produced < room && stage_ != Stage::kEnd) {
    switch (stage_) {
      case Stage::kBetweenMembers:
        start_member();
        break;
      case Stage::kDeflate:
        produced += inflate_into(out + produced, room - produced);
        break;
      case Stage::kTrailer:
        check_trailer();
        break;
      case Stage::kEnd:
        break;
    }
  }
  return produced;
}

void GzipReader::start_member() {
  if (input_.size() == 0 && !input_.read_more()) {
    stage_ = Stage::kEnd;
    return;
  }
  if (member_seen_ && input_.data()[0] == 0) {
    skip_padding();
    stage_ = Stage::kEnd;
    return;
  }
  GzipHeader header = parse_gzip_header(input_.data(), input_.size());
  while (header.status == GzipHeader::kNeedMore) {
    if (!input_.read_more()) cut_short();
    header = parse_gzip_header(input_.data(), input_.size());
  }
  if (header.status == GzipHeader::kNotGzip)
    malformed(member_seen_ ? "trailing bytes after the last member" : "invalid header");
  if (header.status == GzipHeader::kInvalid) malformed(header.reason);
  input_.consume(header.size);
  isal_inflate_reset(inflater_.get());
  // Raw deflate with a running CRC-32: the trailer is checked here, which
  // tells a missing trailer from a wrong one.
  inflater_->crc_flag = ISAL_GZIP_NO_HDR;
  member_seen_ = true;
  stage_ = Stage::kDeflate;
}

size_t GzipReader::inflate_into(char* out, size_t room) {
  inflate_state& state = *inflater_;
  const size_t offered = std::min<size_t>(input_.size(), UINT32_MAX);
  state.next_in = const_cast<uint8_t*>(input_.data());
  state.avail_in = static_cast<uint32_t>(offered);
  state.next_out = reinterpret_cast<uint8_t*>(out);
  state.avail_out = static_cast<uint32_t>(room);
  const int rc = isal_inflate(&state);
  const size_t taken = offered - state.avail_in;
  const size_t produced = room - state.avail_out;
  input_.consume(taken);
  if (rc < 0) malformed("invalid compressed data");
  if (state.block_state == ISAL_BLOCK_FINISH) {
    // ISA-L reads whole bytes ahead into its bit buffer (and may hold some
    // in its own input copy); past the end of the data they are the
    // trailer's, so they go back to the input.
    input_.unconsume(static_cast<size_t>(state.read_in_length / 8) +
                     static_cast<size_t>(state.tmp_in_size));
    stage_ = Stage::kTrailer;
  } else if (taken == 0 && produced == 0 && !input_.read_more()) {
    cut_short();
  }
  return produced;
}

void GzipReader::check_trailer() {
  if (!input_.ensure(kGzipTrailerSize)) cut_short();
  const unsigned char* trailer = input_.data();
  if (load_le32(trailer) != inflater_->crc) malformed("CRC-32 mismatch");
  // ISIZE is the length modulo 2^32, as total_out counts it.
  if (load_le32(trailer + 4) != inflater_->total_out) malformed("length mismatch");
  input_.consume(kGzipTrailerSize);
  stage_ = Stage::kBetweenMembers;
}

void GzipReader::skip_padding() {
  do {
    const unsigned char* data = input_.data();
    const size_t size = input_.size();
    if (std::find_if(data, data + size, [](unsigned char b) { return b != 0; }) != data + size)
      malformed("trailing bytes after the last member");
    input_.consume(size);
  } while (input_.read_more());
}

}  // namespace tolp_internal
