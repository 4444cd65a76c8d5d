// The resident memory of the bench's own process, as Linux reports it, for the benchmarks that
// give a figure of memory beside their times.
#pragma once

#include <fstream>
#include <string>

namespace telmaro::bench {

// A figure of /proc/self/status in kB: "VmHWM:" (the peak since the last resetPeak) or "VmRSS:"
// (now); -1 when the system does not give it.
inline long statusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

// Starts the peak (VmHWM) again from the memory in use now.
inline void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace telmaro::bench
