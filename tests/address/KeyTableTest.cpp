// The engine's hash tables: any hash value, 0 among them, stands for its key, and keys whose
// hashes are equal are told apart by their characters.
#include "address/KeyTable.h"

#include <gtest/gtest.h>

namespace telmaro::address {
namespace {

TEST(KeyTable, FindsEveryKeyWhateverItsHash) {
  KeyTable table;
  EXPECT_EQ(table.insert(0, u"新宿", 1), 1u);
  EXPECT_EQ(table.insert(1, u"大通西", 2), 2u);  // the same slot hash as 0's once 0 is made odd
  EXPECT_EQ(table.insert(0, u"新宿", 9), 1u);    // already there: its first value
  EXPECT_EQ(table.find(0, u"新宿"), 1u);
  EXPECT_EQ(table.find(1, u"大通西"), 2u);
  EXPECT_EQ(table.find(0, u"大通西"), 2u);  // hashes agree, the characters decide
  EXPECT_EQ(table.find(1, u"西新宿"), KeyTable::kAbsent);
}

TEST(RegionTable, FindsEveryKeyWhateverItsHash) {
  RegionTable table;
  table.prepare(1, 2, 8);
  table.start(0, 2);
  table.insert(0, 0, u"新宿", 1);
  table.insert(0, 1, u"大通西", 2);
  EXPECT_EQ(table.find(0, 0, u"新宿"), 1u);
  EXPECT_EQ(table.find(0, 1, u"大通西"), 2u);
  EXPECT_EQ(table.find(0, 1, u"西新宿"), RegionTable::kAbsent);
}

}  // namespace
}  // namespace telmaro::address
