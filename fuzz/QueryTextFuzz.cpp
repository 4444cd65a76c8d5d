// Fuzz target: the search query text. The key and the city text must travel only as bound values:
// the SQL text does not change when either is replaced by a harmless text of the same length, and
// there is one placeholder per bound value.
#include "search/QueryText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Takes a length-prefixed UTF-16 string from the front of the input.
QString take(const std::uint8_t*& data, std::size_t& size) {
  if (size == 0) return {};
  std::size_t units = std::min<std::size_t>(data[0], (size - 1) / 2);
  QString s(static_cast<qsizetype>(units), Qt::Uninitialized);
  std::memcpy(s.data(), data + 1, units * 2);
  data += 1 + units * 2;
  size -= 1 + units * 2;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static const QString modes[] = {"ZIP", "KANA", "CIPYPULL", "", "zip"};
  const QString mode = modes[data[0] % 5];
  const int kind = static_cast<int>(data[1] % 4) - 1;
  const int pref = static_cast<int>(data[2] % 50) - 1;
  const int city = static_cast<int>(data[3] % 5) - 1;
  data += 4;
  size -= 4;
  const QString key = take(data, size);
  const QString cityText = take(data, size);

  const telmaro::QueryText q =
      telmaro::buildQueryText(mode, key, telmaro::matchKindOf(kind), pref, city, cityText);
  if (q.sql.count(QLatin1Char('?')) != q.values.size()) std::abort();

  // The same search with other values of the same lengths must give the same text.
  const QString otherKey = key == telmaro::kCityPlaceholder ? key : QString(key.size(), QLatin1Char('0'));
  const QString otherCity(cityText.size(), QLatin1Char('0'));
  const telmaro::QueryText r =
      telmaro::buildQueryText(mode, otherKey, telmaro::matchKindOf(kind), pref, city, otherCity);
  if (r.sql != q.sql || r.values.size() != q.values.size()) std::abort();
  return 0;
}
