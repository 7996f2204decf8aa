// Concatenation stopped by the host's interrupt check. The input is a FIFO
// that its writer keeps open until the check has been asked once, so the
// check is sure to be polled while reads are still arriving, however fast
// the machine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/sequence.h"
#include "engine/concat.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp_test::TempDir;

struct InterruptLog {
  std::thread::id caller = std::this_thread::get_id();
  bool answer = false;
  std::atomic<int> polls{0};
  std::atomic<int> foreign_polls{0};
};

bool answer_check(void* data) {
  auto* log = static_cast<InterruptLog*>(data);
  if (std::this_thread::get_id() != log->caller) ++log->foreign_polls;
  ++log->polls;
  return log->answer;
}

// Writes `text` into the FIFO once a reader has opened it, then holds it
// open until the first poll. Readers open their files lazily, so a run
// stopped at once never opens it: the feeder gives up when the run is over
// (or at a generous deadline, so that a broken engine fails instead of
// hanging).
class FifoFeeder {
 public:
  FifoFeeder(const std::string& fifo, std::string text, const InterruptLog& log)
      : thread_([this, fifo, text = std::move(text), &log] { feed(fifo, text, log); }) {}
  ~FifoFeeder() {
    run_over_ = true;
    thread_.join();
  }
  FifoFeeder(const FifoFeeder&) = delete;
  FifoFeeder& operator=(const FifoFeeder&) = delete;

 private:
  void feed(const std::string& fifo, const std::string& text, const InterruptLog& log) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto waiting = [&] { return !run_over_ && std::chrono::steady_clock::now() < deadline; };
    int fd = -1;
    // Without a reader a non-blocking open fails at once instead of waiting.
    while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && waiting())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (fd < 0) return;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    for (size_t done = 0; done < text.size();) {
      const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
      if (wrote <= 0) break;
      done += static_cast<size_t>(wrote);
    }
    while (log.polls.load() == 0 && waiting())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    close(fd);
  }

  std::atomic<bool> run_over_{false};
  std::thread thread_;
};

// A serial run may stop and close the FIFO before its feeder has written:
// the feeder's write must then fail instead of killing the test.
class IgnoredSigpipe {
 public:
  IgnoredSigpipe() { previous_ = signal(SIGPIPE, SIG_IGN); }
  ~IgnoredSigpipe() { signal(SIGPIPE, previous_); }
  IgnoredSigpipe(const IgnoredSigpipe&) = delete;
  IgnoredSigpipe& operator=(const IgnoredSigpipe&) = delete;

 private:
  void (*previous_)(int);
};

TEST(ConcatInterrupt, AStopRemovesTheOutputAndKeepsWhatWasThere) {
  const IgnoredSigpipe sigpipe;
  TempDir dir;
  const std::string fifo = dir.path("in_pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto reads = tolp_test::make_reads(10);
  const std::string text = tolp_test::fastq_text(reads);
  const auto old_reads = tolp_test::make_reads(2, 8, "old");
  const char* const endings[] = {".fastq", ".fastq.gz", ".tolp", ".mem"};
  for (const char* ending : endings) {
    const std::string out = std::string(ending) == ".mem" ? "concat-interrupt.mem"
                                                          : dir.path(std::string("out") + ending);
    for (int threads : {1, 2, 4}) {
      for (bool stop : {true, false}) {
        SCOPED_TRACE(std::string(ending) + " threads " + std::to_string(threads) +
                     (stop ? " stopped" : " not stopped"));
        tolp_test::clear_outputs({out});
        tolp_test::write_reads(out, old_reads);
        const auto before = tolp_test::snapshot({out});
        InterruptLog log;
        log.answer = stop;
        tolp::TolpRunConfig config(4, 3, 3, 6, false, 0);
        config.interrupt_check = answer_check;
        config.interrupt_data = &log;
        {
          FifoFeeder feeder(fifo, text, log);
          tolp_concat({fifo}, out, threads, config);
        }
        EXPECT_GT(log.polls.load(), 0);
        EXPECT_EQ(log.foreign_polls.load(), 0);
        if (stop)
          EXPECT_TRUE(tolp_test::snapshot({out}) == before);
        else if (tolp::ends_with(out, ".mem"))  // a key gets the reads after its own
          EXPECT_EQ(tolp_test::fastq_text(tolp_test::read_all(out)),
                    tolp_test::fastq_text(old_reads) + text);
        else
          EXPECT_EQ(tolp_test::fastq_text(tolp_test::read_all(out)), text);
        // Nothing but the FIFO and a finished output: no temporary file.
        std::vector<std::string> expected_files = {"in_pipe"};
        if (!tolp::ends_with(out, ".mem")) expected_files.push_back(std::string("out") + ending);
        std::sort(expected_files.begin(), expected_files.end());
        EXPECT_EQ(dir.files(), expected_files);
      }
    }
    tolp_test::clear_outputs({out});
  }
}

}  // namespace
