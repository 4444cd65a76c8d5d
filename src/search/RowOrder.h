// The order of the result list: row positions sorted by the text a column shows, compared on the
// stored UTF-8 without making strings.
#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace telmaro {

class ResultRows;

// Compares two UTF-8 texts as their UTF-16 forms compare code unit by code unit (the order of
// QString's comparison): negative, zero or positive. Both must be valid UTF-8.
int compareAsUtf16(QByteArrayView a, QByteArrayView b);

// The rows of several loads counted through in order: load i's row r has the number
// starts[i] + r.
struct RowSets {
  std::vector<const ResultRows*> loads;
  std::vector<std::uint32_t> starts;
};

// Re-orders order (row numbers in their present order) ascending by the text of column; rows
// with equal texts keep their present order.
void sortByColumn(std::vector<std::uint32_t>& order, const RowSets& rows, int column);

}  // namespace telmaro
