// Checks on the output path before a build may replace what is there: it must be none of the
// inputs, and --force replaces only an SQLite database.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace telmaro::mkdb {

// True when path names a regular file (links followed) that begins with SQLite's 16-byte
// header "SQLite format 3\0". False for anything else, a missing or unreadable file included.
bool isSqliteDatabase(const std::string& path);

// A message when output is one of inputs (empty entries are skipped): the same file by device
// and inode, links followed, when both exist; the same absolute path, links resolved as far as
// the path exists, when one does not exist yet. std::nullopt otherwise.
std::optional<std::string> outputIsAnInput(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace telmaro::mkdb
