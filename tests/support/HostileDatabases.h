// Database files made to hurt the program that opens them: views over endless or expensive
// queries, a virtual table, values longer than any field. Shared by the probe, search and
// window tests, which each assert that the file is refused with a message naming the fault.
#pragma once

#include <QString>

#include <vector>

namespace telmaro::test {

struct HostileDatabase {
  const char* what;
  QString sql;       // makes the file (test::makeDatabase)
  QString refusal;   // a piece of the message that refuses it
  bool searchable;   // false when a search on ZIPDATA meets the fault, true when only 県TBL has it
};

// Every file has a 県TBL and a ZIPDATA under those names, one of which is hostile.
std::vector<HostileDatabase> hostileDatabases();

// A ZIPDATA row (id 1, postal code 0600000, town-area kana ｷﾀ) whose town-area name is a blob
// of bytes zero bytes: one value longer than the engine may read.
QString hugeValueDatabase(qint64 bytes);

}  // namespace telmaro::test
