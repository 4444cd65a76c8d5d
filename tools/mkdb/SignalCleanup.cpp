// The signal handler and its fixed table of paths. The handler uses only async-signal-safe
// calls (unlink, rmdir, signal, raise) and reads a path only while its slot is marked ready.
#include "mkdb/SignalCleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace telmaro::mkdb {
namespace {

constexpr int kSlots = 5;

struct Slot {
  char path[4096];
  volatile sig_atomic_t ready;
};
Slot gSlots[kSlots];

void onSignal(int sig) {
  for (int i = 0; i < kSlots; ++i) {
    if (!gSlots[i].ready) continue;
    if (i == static_cast<int>(CleanupSlot::DownloadFolder)) {
      ::rmdir(gSlots[i].path);
    } else {
      ::unlink(gSlots[i].path);
    }
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

void installSignalCleanup() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, onSignal);
  // Past a file-size limit a write then fails (EFBIG) like one on a full disk, and the build
  // cleans up after itself, instead of the process being killed.
  ::signal(SIGXFSZ, SIG_IGN);
}

void removeOnSignal(CleanupSlot slot, const std::string& path) {
  Slot& s = gSlots[static_cast<int>(slot)];
  s.ready = 0;
  if (path.size() >= sizeof s.path) return;
  std::memcpy(s.path, path.c_str(), path.size() + 1);
  s.ready = 1;
}

void keepOnSignal(CleanupSlot slot) { gSlots[static_cast<int>(slot)].ready = 0; }

}  // namespace telmaro::mkdb
