// Building and keeping the address index.
#include "address/AddressIndexCache.h"

#include "address/AddressIndex.h"
#include "db/Database.h"

namespace telmaro {

DbResult<std::shared_ptr<const AddressIndex>> AddressIndexCache::get(const QString& path) {
  std::lock_guard lock(mutex_);
  const std::optional<FileIdentity> identity = fileIdentity(path);
  if (index_ && identity && path == path_ && identity == identity_) return index_;
  index_.reset();
  Connection connection;
  if (DbStatus failed = connection.open(path)) return *failed;
  DbResult<std::shared_ptr<const AddressIndex>> built = AddressIndex::build(connection);
  if (!built) return built.error();
  path_ = path;
  identity_ = identity;
  index_ = *built;
  return index_;
}

}  // namespace telmaro
