// Building the address index and answering a text.
#include "address/AddressIndex.h"

#include "search/Database.h"

namespace telmaro {

struct AddressIndex::Data {
  std::size_t records = 0;
};

AddressIndex::AddressIndex(std::unique_ptr<Data> data) : d_(std::move(data)) {}
AddressIndex::~AddressIndex() = default;

DbResult<std::shared_ptr<const AddressIndex>> AddressIndex::build(Connection& conn) {
  auto data = std::make_unique<Data>();
  DbResult<Recordset> rs = conn.execute(QStringLiteral("SELECT count(*) FROM ZIPDATA"));
  if (!rs) return rs.error();
  data->records = std::size_t(rs->value(0).value_or(QString()).toLongLong());
  return std::shared_ptr<const AddressIndex>(new AddressIndex(std::move(data)));
}

AddressAnswer AddressIndex::resolve(QStringView) const { return {}; }

std::size_t AddressIndex::recordCount() const { return d_->records; }

}  // namespace telmaro
