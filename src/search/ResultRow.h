// One row of the result list, and the list operations that the search uses.
#pragma once

#include <QString>

#include <array>

namespace telmaro {

class ResultRows;

struct ResultRow {
  QString text;                 // column 1 "選択/入力順": the record id, right-aligned in seven characters
  std::array<QString, 11> sub;  // sub[1] .. sub[10] are the sub-items shown in columns 2 to 11; sub[0] unused
};

// The result list as logic code sees it. The window's list view implements it (src/ui).
class ResultList {
 public:
  virtual ~ResultList() = default;

  // Removes every row and gives their memory back.
  virtual void clearRows() = 0;

  // Appends the rows of one load in their order, taking them over. Once the user has sorted the
  // list by a column, the list's own sort places each new row, so the list stays sorted. A search
  // that found nothing passes an empty set: the list then says so.
  virtual void addRows(ResultRows rows) = 0;
};

}  // namespace telmaro
