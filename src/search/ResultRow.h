// One row of the result list, and the list operations that the row loader and the detail fill use.
#pragma once

#include <QString>

#include <array>
#include <vector>

namespace telmaro {

struct ResultRow {
  QString text;                 // column 1 "選択/入力順": the record id, right-aligned in seven characters
  std::array<QString, 11> sub;  // sub[1] .. sub[10] are the sub-items shown in columns 2 to 11; sub[0] unused
};

// The result list as logic code sees it. The window's list view implements it (src/ui).
class ResultList {
 public:
  virtual ~ResultList() = default;

  // Removes every row.
  virtual void clearRows() = 0;

  // Appends rows in the order given. Once the user has sorted the list by a column, the list's
  // own sort places each new row, so the list stays sorted.
  virtual void addRows(std::vector<ResultRow> rows) = 0;
};

}  // namespace telmaro
