// The database the server answers from: the address engine built from the file and what the
// file says of itself (its edition, its sources' checksums), held as one snapshot that every
// request takes whole. A watch notices the file replaced (a data refresh) and builds a new
// snapshot beside the old one; requests under way finish on the old one, later ones take the
// new one, so that no request fails and none waits for the build.
#pragma once

#include "db/FileIdentity.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace telmaro {
class AddressIndex;
}

namespace telmaro::server {

struct DataSnapshot {
  QString path;
  std::shared_ptr<const AddressIndex> index;
  std::optional<QString> edition;  // YYYY-MM-DD, or nullopt when the file does not say
  std::string infoJson;            // the body of /api/v1/info, ready
  std::optional<FileIdentity> identity;  // the file's as it was when the snapshot was read
};

// Reads the database at path into a snapshot: the engine (through telmaro-lookup's checks of an
// untrusted file) and TELMARO_INFO. error gets the message that names the file and says why it
// cannot be used; then nullptr.
std::shared_ptr<const DataSnapshot> readSnapshot(const QString& path, QString& error);

class ServedDatabase {
 public:
  // Logs a reload or a failed one; the server writes it to standard error.
  using Log = std::function<void(const QString& message)>;

  explicit ServedDatabase(std::shared_ptr<const DataSnapshot> first, Log log = {});
  ~ServedDatabase();
  ServedDatabase(const ServedDatabase&) = delete;
  ServedDatabase& operator=(const ServedDatabase&) = delete;

  // The snapshot in use now: never null. Cheap, from any thread.
  std::shared_ptr<const DataSnapshot> current() const { return current_.load(); }

  // Looks at the file once: when it is not the one the snapshot was read from, reads it anew
  // and, when that works, puts the new snapshot in place. A file that is missing or cannot be
  // used leaves the old snapshot serving (and is tried again at the next look once it changes).
  enum class Look { Same, Reloaded, Failed };
  Look look();

  // Calls look() every interval on a thread of its own until destruction.
  void watch(std::chrono::milliseconds interval);

 private:
  std::atomic<std::shared_ptr<const DataSnapshot>> current_;
  Log log_;
  bool failedKnown_ = false;
  std::optional<FileIdentity> failedIdentity_;  // the state of the file that failed last (nullopt: gone)
  std::mutex lookMutex_;
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace telmaro::server
