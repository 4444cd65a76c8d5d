// Runs the enclosed steps with the file permissions of an ordinary user when the test runs as
// root, who reads and writes every file whatever its mode. Only the effective ids change, so the
// saved root id brings the test back when the guard ends.
#pragma once

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace telmaro::test {

inline constexpr uid_t kNobody = 65534;

class Unprivileged {
 public:
  Unprivileged() {
    if (::geteuid() != 0) return;
    active_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    if (!active_) {
      [[maybe_unused]] const int g = ::setegid(0);
    }
  }
  ~Unprivileged() {
    if (active_) {
      [[maybe_unused]] const int u = ::seteuid(0);
      [[maybe_unused]] const int g = ::setegid(0);
    }
  }
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

  // False when the steps still run as root: file modes cannot be tested then.
  bool ok() const { return ::geteuid() != 0; }

 private:
  bool active_ = false;
};

// Opens a test's folder to other users, so that under Unprivileged only the mode of the file
// under test stands in the way. Returns false when the folder cannot be opened.
inline bool openToOthers(const QString& dir) { return ::chmod(dir.toUtf8().constData(), 0755) == 0; }

}  // namespace telmaro::test
