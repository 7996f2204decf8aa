/*
 * Draws a single progress line on standard error and redraws it in place. tick() may be called
 * often: it checks the clock, and when a draw is due it formats the current input progress with
 * progress_line(). The destructor removes the line. tick() does not ask progress_wanted() itself,
 * so that is up to the caller.
 */
#include "terminal_progress.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>

#include <unistd.h>

namespace tolp_cli {

namespace {

// Runs shorter than this show no line at all.
constexpr std::chrono::milliseconds kFirstDraw(500);
constexpr std::chrono::milliseconds kRedraw(200);

// Atomic, so one thread may set it while another reads it.
std::atomic<bool> silenced{false};

// `value` with a decimal prefix ("k", "M", ...) and about three digits:
// "812", "95.3 k", "2.14 G"; sizes take a unit after it.
std::string scaled(double value, const char* unit) {
  static const char* const kPrefixes[] = {"", "k", "M", "G", "T", "P"};
  size_t prefix = 0;
  // The limit is 999.5 because that would print as "1000": 999.7 becomes "1.00 k".
  while (value >= 999.5 && prefix + 1 < std::size(kPrefixes)) {
    value /= 1000;
    ++prefix;
  }
  // The limits allow for rounding: 9.996 with two decimals would print "10.00", so it gets one,
  // "10.0".
  const int decimals = prefix == 0 || value >= 99.95 ? 0 : value >= 9.995 ? 1 : 2;
  const char* space = prefix == 0 && *unit == '\0' ? "" : " ";
  char text[40];
  std::snprintf(text, sizeof text, "%.*f%s%s%s", decimals, value, space, kPrefixes[prefix], unit);
  return text;
}

}  // namespace

void silence_progress() { silenced = true; }

bool progress_wanted() { return !silenced && ::isatty(STDERR_FILENO) == 1; }

std::string progress_line(const tolp_internal::InputProgress& progress, double seconds) {
  const double records = static_cast<double>(progress.records);
  const double consumed = static_cast<double>(progress.consumed);
  std::string line = scaled(records, "") + " reads (";
  // A total of 0 means no share can be given, so only the amount read is shown.
  if (progress.total > 0) {
    char share[16];
    const double total = static_cast<double>(progress.total);
    std::snprintf(share, sizeof share, "%.0f%%", 100 * std::min(1.0, consumed / total));
    line += std::string(share) + " of " + scaled(total, "B") + ")";
  } else {
    line += scaled(consumed, "B") + " read)";
  }
  if (seconds > 0) line += ", " + scaled(records / seconds, "") + " reads/s";
  return line;
}

TerminalProgress::TerminalProgress() : started_(Clock::now()), drawn_(started_) {}

TerminalProgress::~TerminalProgress() {
  // Erases the line, so what is printed next starts on a clean one.
  if (shown_) std::fputs("\r\033[K", stderr);
}

void TerminalProgress::tick() {
  const Clock::time_point now = Clock::now();
  if (now - started_ < kFirstDraw || (shown_ && now - drawn_ < kRedraw)) return;
  drawn_ = now;
  shown_ = true;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  const std::string line = progress_line(tolp_internal::current_input_progress(), seconds);
  // "\r" returns to the line's start and "\033[K" clears what a longer earlier line left behind.
  std::fprintf(stderr, "\rtolp: %s\033[K", line.c_str());
  std::fflush(stderr);
}

}  // namespace tolp_cli
