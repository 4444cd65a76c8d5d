// What changed between two postal databases: records added, removed and changed, in all and
// per prefecture, for the summary after a refresh.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace telmaro::mkdb {

// Every ZIPDATA record of one database, by postal code, with its edition.
struct RecordSnapshot {
  struct Row {
    std::string zipCode;
    std::string fields;  // every other field but id, joined; Null distinct from empty
    int prefecture = 0;  // 地方自治体コード / 1000, the 県TBL position
    bool operator<(const Row& o) const { return zipCode != o.zipCode ? zipCode < o.zipCode : fields < o.fields; }
  };
  std::vector<Row> rows;  // sorted
  std::string edition;    // empty when unknown
};

// Reads the database at path, read-only (openForReading). Fails, with the reason in error, when the file is no
// database or has no readable ZIPDATA; the business and comment fields may be missing.
std::optional<RecordSnapshot> readSnapshot(const std::string& path, std::string& error);

struct ChangeCounts {
  long added = 0, removed = 0, changed = 0;
  bool operator==(const ChangeCounts&) const = default;
};

struct Changes {
  ChangeCounts total;
  std::map<int, ChangeCounts> byPrefecture;  // only prefectures with a change
};

// Records are matched by postal code. Within one postal code, identical records are unchanged;
// of the rest, as many as both sides have are counted changed (a rename, a new kana, a moved
// comment), the surplus added or removed. A changed record counts for its new prefecture.
Changes compareSnapshots(const RecordSnapshot& before, const RecordSnapshot& after);

// n with a comma between each three digits: "146,927".
std::string withSeparators(long n);

// The summary printed after a refresh. before is empty when there was no database (then
// beforeError is empty) or it could not be read (beforeError says why).
std::string describeChanges(const std::optional<RecordSnapshot>& before, const std::string& beforeError,
                            const RecordSnapshot& after);

}  // namespace telmaro::mkdb
