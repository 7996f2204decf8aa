// The progress bar of one run, drawn by R functions of the package (cli)
// from R's thread each time the run polls for interrupts, at most a few
// times a second. The bar closes with this object, however the run ends.
#ifndef TOLP_R_PROGRESS_BAR_H
#define TOLP_R_PROGRESS_BAR_H

#include <chrono>

namespace tolp_internal {

class ProgressBar {
 public:
  // Asks R whether a bar is wanted (interactive session, tolp.progress).
  ProgressBar();
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // From R's thread only: shows how far the current run has read.
  void tick();

 private:
  bool wanted_ = false;
  bool opened_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace tolp_internal

#endif
