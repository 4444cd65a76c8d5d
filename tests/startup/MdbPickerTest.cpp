// The picker's acceptance rule: only the file name counts, upper-cased against TELMARO.MDB.
#include "startup/MdbPicker.h"

#include <gtest/gtest.h>

namespace telmaro {
namespace {

TEST(MdbPicker, AcceptsTelmaroMdbInAnyLetterCaseAndKeepsThePathAsGiven) {
  const char* accepted[] = {
      "/data/TELMARO.MDB",
      "/data/telmaro.mdb",
      "/data/Telmaro.Mdb",
      "/home/山田 太郎/郵便 番号/TELMARO.MDB",
      "//srv/share/TELMARO.MDB",
      "/OTHER.MDB/TELMARO.MDB",  // the directory's name never matters
      "TELMARO.MDB",
  };
  for (const char* path : accepted) EXPECT_EQ(acceptedMdbPath(true, path), QString(path)) << path;
}

TEST(MdbPicker, RefusesOtherNamesAndCancel) {
  const char* refused[] = {
      "/data/OTHER.MDB",
      "/data/TELMARO.MDB.BAK",
      "/data/TELMARO.MDB ",
      "/data/XTELMARO.MDB",
      "/data/TELMARO",
      "/TELMARO.MDB/other.mdb",  // nor does a directory named TELMARO.MDB
      "/data/TELMARO.MDB/",
      "",
  };
  for (const char* path : refused) EXPECT_EQ(acceptedMdbPath(true, path), QString()) << path;
  EXPECT_EQ(acceptedMdbPath(false, "/data/TELMARO.MDB"), QString());  // cancelled
  EXPECT_EQ(acceptedMdbPath(false, ""), QString());
}

}  // namespace
}  // namespace telmaro
