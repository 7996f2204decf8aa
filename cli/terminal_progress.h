// A one-line progress report on standard error while a run reads its
// inputs, drawn only when standard error is a terminal (scripts, logs and
// pipes get nothing) and not silenced with --quiet. It shows what the
// engine's readers have taken (engine/input_progress.h): the reads so far,
// the share of the files' sizes read (their bytes as they are, compressed
// or not; the bytes alone when an input is a stream), and the reads per
// second. The line is erased when the run ends, however it ends.
#ifndef TOLP_CLI_TERMINAL_PROGRESS_H
#define TOLP_CLI_TERMINAL_PROGRESS_H

#include <chrono>
#include <string>

#include "engine/input_progress.h"

namespace tolp_cli {

// --quiet: no progress line for the rest of the program.
void silence_progress();

// Whether a run started now should draw one.
bool progress_wanted();

class TerminalProgress {
 public:
  TerminalProgress();
  ~TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // On the run's own thread, as often as it likes: redraws at most a few
  // times a second, and not before the run has gone on for a moment, so a
  // short run leaves no flicker.
  void tick();

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point started_;
  Clock::time_point drawn_;
  bool shown_ = false;
};

// The line for `progress` after `seconds` ("1.23 M reads (38% of 2.10 GB),
// 412 k reads/s"), without the leading "tolp: ".
std::string progress_line(const tolp_internal::InputProgress& progress, double seconds);

}  // namespace tolp_cli

#endif
