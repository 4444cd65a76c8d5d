// The address engine of the database in use, built when first asked for and kept while the
// file stays as it was; a file replaced or changed (a data refresh) is read again.
#pragma once

#include "db/DbError.h"
#include "db/FileIdentity.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace telmaro {

class AddressIndex;

class AddressIndexCache {
 public:
  // The index of the database at path: the one kept when path and the file are as they were,
  // otherwise one built anew (a few hundred milliseconds on the whole country). Any thread may
  // call it; a second caller waits for a build under way. Fails with the engine's error (the
  // file missing or unusable), keeping nothing.
  DbResult<std::shared_ptr<const AddressIndex>> get(const QString& path);

 private:
  std::mutex mutex_;
  QString path_;
  std::optional<FileIdentity> identity_;
  std::shared_ptr<const AddressIndex> index_;
};

}  // namespace telmaro
