// How telmaro-mkdb --download shows its progress: a bar on a terminal (stderr), or lines
// "PROGRESS <stage> <done> <total>" on stdout for a program that runs it.
#pragma once

#include <QtGlobal>

#include <chrono>
#include <cstdio>
#include <string>

namespace telmaro::download {

class ProgressDisplay {
 public:
  enum class Mode { None, Terminal, Machine };
  // Writes to out: stdout for Machine, stderr for Terminal.
  ProgressDisplay(Mode mode, std::FILE* out) : mode_(mode), out_(out) {}

  // One report; shown at most ten times a second, but the first and the last of each stage
  // always (the last when the next stage begins, or at endLine).
  void report(const char* stage, qint64 done, qint64 total);

  // Shows the figures held back, and ends a terminal's progress line so that the next message
  // starts on a line of its own.
  void endLine();

 private:
  void draw();

  Mode mode_;
  std::FILE* out_;
  std::string stage_;
  qint64 done_ = 0, total_ = 0;
  bool drawn_ = true;  // the terminal shows done_ and total_
  std::chrono::steady_clock::time_point last_{};
  bool lineOpen_ = false;
};

}  // namespace telmaro::download
