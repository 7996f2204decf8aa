// Reads that wait on an idle pipe end once waiting I/O is cancelled, on
// whichever thread the cancellation comes from, and only then: a signal
// that is not a cancellation leaves a read waiting for its bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "io/file_descriptor.h"
#include "io/io_cancel.h"

namespace {

using tolp_internal::FileDescriptor;

// A pipe whose write end stays open, so a read of it waits.
struct IdlePipe {
  FileDescriptor read_end, write_end;
  IdlePipe() {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
    read_end = FileDescriptor(ends[0]);
    write_end = FileDescriptor(ends[1]);
  }
};

// What read_some returned on another thread, and its errno.
struct ReadResult {
  long got;
  int error;
};

std::future<ReadResult> read_in_background(int fd, char* buffer, size_t size,
                                           std::promise<pthread_t>* started = nullptr) {
  return std::async(std::launch::async, [=] {
    if (started) started->set_value(pthread_self());
    const long got = tolp_internal::read_some(fd, buffer, size);
    return ReadResult{got, errno};
  });
}

// Turns cancellation on for a test and off after it.
struct CancellationOn {
  CancellationOn() { EXPECT_TRUE(tolp_internal::enable_io_cancellation()); }
  ~CancellationOn() { tolp_internal::disable_io_cancellation(); }
};

extern "C" void do_nothing(int) {}

constexpr auto kWaitsStill = std::chrono::milliseconds(200);
constexpr auto kGenerous = std::chrono::seconds(20);

TEST(IoCancel, AWaitingReadEndsWhenCancelledFromAnotherThread) {
  const CancellationOn on;
  IdlePipe pipe;
  char buffer[16];
  auto read = read_in_background(pipe.read_end.get(), buffer, sizeof buffer);
  EXPECT_EQ(read.wait_for(kWaitsStill), std::future_status::timeout);
  tolp_internal::cancel_waiting_io();
  ASSERT_EQ(read.wait_for(kGenerous), std::future_status::ready);
  const ReadResult result = read.get();
  EXPECT_EQ(result.got, -1);
  EXPECT_EQ(result.error, EINTR);
  EXPECT_TRUE(tolp_internal::io_cancelled());
  // Every later read fails too, at once, even with bytes waiting.
  ASSERT_EQ(::write(pipe.write_end.get(), "x", 1), 1);
  EXPECT_EQ(tolp_internal::read_some(pipe.read_end.get(), buffer, sizeof buffer), -1);
}

TEST(IoCancel, ANewRunReadsAgainAfterACancellation) {
  {
    const CancellationOn on;
    tolp_internal::cancel_waiting_io();
  }
  const CancellationOn again;
  EXPECT_FALSE(tolp_internal::io_cancelled());
  IdlePipe pipe;
  ASSERT_EQ(::write(pipe.write_end.get(), "abc", 3), 3);
  char buffer[16];
  EXPECT_EQ(tolp_internal::read_some(pipe.read_end.get(), buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
}

// A signal interrupts the waiting thread's system call; with no
// cancellation the read waits on and returns the bytes that come.
TEST(IoCancel, AnInterruptedReadWithoutCancellationRetries) {
  struct sigaction action {}, previous {};
  action.sa_handler = do_nothing;
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, &previous);
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "cancellation on" : "cancellation off");
    if (enabled) tolp_internal::enable_io_cancellation();
    IdlePipe pipe;
    char buffer[16];
    std::promise<pthread_t> started;
    auto thread_of_read = started.get_future();
    auto read = read_in_background(pipe.read_end.get(), buffer, sizeof buffer, &started);
    const pthread_t reader = thread_of_read.get();
    for (int i = 0; i < 5; ++i) {
      pthread_kill(reader, SIGUSR1);
      EXPECT_EQ(read.wait_for(std::chrono::milliseconds(40)), std::future_status::timeout);
    }
    ASSERT_EQ(::write(pipe.write_end.get(), "ok", 2), 2);
    ASSERT_EQ(read.wait_for(kGenerous), std::future_status::ready);
    EXPECT_EQ(read.get().got, 2);
    tolp_internal::disable_io_cancellation();
  }
  sigaction(SIGUSR1, &previous, nullptr);
}

TEST(IoCancel, ReadsWaitAsBeforeWhileCancellationIsOff) {
  tolp_internal::cancel_waiting_io();
  EXPECT_FALSE(tolp_internal::io_cancelled());
  IdlePipe pipe;
  ASSERT_EQ(::write(pipe.write_end.get(), "abc", 3), 3);
  char buffer[16];
  EXPECT_EQ(tolp_internal::read_some(pipe.read_end.get(), buffer, sizeof buffer), 3);
}

}  // namespace
