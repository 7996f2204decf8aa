// Hands a stream that has been peeked at (standard input, a pipe) to a
// library that reads a descriptor of its own: a thread writes the peeked
// head, then the rest of the stream, into one end of a socket pair, and
// the library reads the other end. The stream is read once and no byte
// looked at is lost.
//
// The thread never outlives its feeder and never waits for ever: the
// destructor wakes it wherever it waits (on the stream, or on a reader
// that stopped reading), and a cancellation of waiting reads
// (io/io_cancel.h) ends it as it ends every other read.
#ifndef TOLP_IO_STREAM_FEEDER_H
#define TOLP_IO_STREAM_FEEDER_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "io/file_descriptor.h"
#include "io/peeked_file.h"

namespace tolp_internal {

class StreamFeeder {
 public:
  // How many of the stream's last bytes tail() keeps: enough for BGZF's
  // end-of-file member.
  static constexpr size_t kTailSize = 28;

  // Throws an OpenError naming `path` when no socket pair or thread can
  // be made.
  StreamFeeder(const std::string& path, PeekedFile peeked);
  ~StreamFeeder();
  StreamFeeder(const StreamFeeder&) = delete;
  StreamFeeder& operator=(const StreamFeeder&) = delete;

  // The end the library reads; the caller owns it from then on.
  int take_reading_end() { return reading_end_.release(); }

  // Once the reading end has seen the end of the data: the errno of a
  // failed read of the stream (0 when it ended cleanly), and its last
  // bytes (up to kTailSize).
  int stream_error() const;
  std::string tail() const;
  uint64_t bytes_read() const { return bytes_read_.load(std::memory_order_relaxed); }

 private:
  void feed();
  // Sends all of `data`; false when the reader went away or stop() came.
  bool send_all(const char* data, size_t size);
  void keep_tail(const char* data, size_t size);
  // Waits until `fd` is ready for `events` (or stop() came: false).
  bool wait_for(int fd, short events);

  std::string path_;
  PeekedFile source_;
  FileDescriptor reading_end_;
  FileDescriptor writing_end_;
  FileDescriptor stop_read_, stop_write_;
  std::atomic<uint64_t> bytes_read_{0};
  mutable std::mutex mutex_;  // guards error_ and tail_
  int error_ = 0;
  std::string tail_;
  std::thread thread_;
};

}  // namespace tolp_internal

#endif
