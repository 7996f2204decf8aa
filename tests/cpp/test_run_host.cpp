// The host of a run is the one the calling thread installed: it is polled
// on that thread only, told how the run went, and scopes nest.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/run.h"
#include "engine/run_host.h"
#include "ops/routing.h"
#include "support/run_outputs.h"
#include "support/temp_dir.h"

namespace {

using tolp_test::TempDir;

// Counts the callbacks it gets. caller is set when the object is built, so a host must be built on
// the thread that starts the run, or polled_elsewhere would be set by correct polls.
struct RecordingHost : tolp_internal::RunHost {
  int started = 0, ended = 0, polls = 0, reports = 0;
  int stop_at_poll = -1;  // never
  bool stopped = false;
  std::vector<uint64_t> excess;
  std::thread::id caller = std::this_thread::get_id();
  bool polled_elsewhere = false;

  void run_started() override { ++started; }
  void run_ended() noexcept override { ++ended; }
  bool interrupt_requested() override {
    polled_elsewhere |= std::this_thread::get_id() != caller;
    // polls is raised before the comparison, so the first poll compares 1. With stop_at_poll at 1
    // that poll answers true and later ones false; with -1 the comparison does not hold.
    return ++polls == stop_at_poll;
  }
  void report(const std::vector<std::string>&, const std::vector<uint64_t>& excess_reads,
              bool was_stopped) override {
    ++reports;
    stopped = was_stopped;
    excess = excess_reads;
  }
};

tolp::TolpRunConfig config(uint64_t blocksize) {
  return tolp::TolpRunConfig(blocksize, 3, 3, 6, false, 0);
}

TEST(RunHost, TheInstalledHostIsPolledAndToldHowTheRunWent) {
  TempDir dir;
  const std::string a = dir.path("a.fastq"), b = dir.path("b.fastq"), out = dir.path("out.fastq");
  tolp_test::write_reads(a, tolp_test::make_reads(50));
  tolp_test::write_reads(b, tolp_test::make_reads(40));
  // Slow enough that the parallel engine, which polls every few
  // milliseconds, polls during the run.
  const tolp_internal::BlockKernel to_out = [&out](const tolp_internal::KernelRange& range) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const uint32_t id = range.routes.output_id(out);
    // Records are taken from input 0, which is a with its 50 reads, yet 40 are expected in out:
    // the shorter input b bounds the run.
    for (size_t j = range.from; j < range.to; ++j) range.routes.route(id, 0, j);
  };
  // One thread and four are both tried, because the rule that polls come from the calling thread
  // must hold when other threads do the work.
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    RecordingHost host;
    {
      const tolp_internal::RunHostScope scope(host);
      tolp_internal::run_operation({a, b}, {}, to_out, threads, config(4));
    }
    EXPECT_EQ(host.started, 1);
    EXPECT_EQ(host.ended, 1);
    EXPECT_EQ(host.reports, 1);
    EXPECT_GE(host.polls, 1);
    EXPECT_FALSE(host.polled_elsewhere);
    EXPECT_FALSE(host.stopped);
    EXPECT_EQ(host.excess, std::vector<uint64_t>{0});
    EXPECT_EQ(tolp_test::read_all(out).size(), 40u);

    // Both runs write to the same path, so the first run's output is cleared before the stopped
    // run is checked for leaving none.
    tolp_test::clear_outputs({out});
    RecordingHost stopping;
    stopping.stop_at_poll = 1;
    {
      const tolp_internal::RunHostScope scope(stopping);
      tolp_internal::run_operation({a, b}, {}, to_out, threads, config(4));
    }
    EXPECT_TRUE(stopping.stopped);
    EXPECT_EQ(stopping.ended, 1);
    EXPECT_FALSE(tolp_test::file_exists(out)) << "a stopped run removes its outputs";
  }
}

TEST(RunHost, AFailedRunEndsWithoutAReportAndScopesNest) {
  RecordingHost outer, inner;
  const tolp_internal::RunHostScope outer_scope(outer);
  EXPECT_EQ(&tolp_internal::current_run_host(), &outer);
  {
    const tolp_internal::RunHostScope inner_scope(inner);
    EXPECT_EQ(&tolp_internal::current_run_host(), &inner);
    // The input does not exist, so the run fails while inner is the installed host.
    EXPECT_THROW(run_tolp_convert({"missing.fastq"}, {"never.fastq"}, 1), std::runtime_error);
  }
  EXPECT_EQ(&tolp_internal::current_run_host(), &outer);
  // Compared with started instead of a fixed count: the test holds whether the failure comes
  // before or after run_started, as long as the two calls stay paired.
  EXPECT_EQ(inner.ended, inner.started);
  EXPECT_EQ(inner.reports, 0);
  EXPECT_EQ(outer.started, 0);
  // Another thread has no host of its own: it gets the default one.
  tolp_internal::RunHost* elsewhere = nullptr;
  // The join comes before elsewhere is read, so the write in the thread is complete. The pointer
  // is only compared and not dereferenced, so the host it names need not outlive that thread.
  std::thread([&] { elsewhere = &tolp_internal::current_run_host(); }).join();
  EXPECT_NE(elsewhere, &outer);
}

}  // namespace
