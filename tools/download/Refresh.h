// telmaro-mkdb --download: fetch Japan Post's current archives, check them, build a new
// database and put it in place of the old one, then say what changed.
#pragma once

#include "download/Fetcher.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

namespace telmaro::download {

struct RefreshOptions {
  std::string output;  // the database to replace (or to make, when there is none)
  QUrl base;           // the download folder; Japan Post's when empty
  FetchLimits limits;
  std::string edition;  // YYYY-MM-DD, or empty for the archives' own date
  std::string historyDir;  // a folder of earlier editions to read as well (--history), or empty
  // Called as work goes on: stage "ken_all" or "jigyosyo" with bytes downloaded and the
  // announced length, or "build" with rows read; total 0 when not known.
  std::function<void(const char* stage, qint64 done, qint64 total)> progress;
  // Called with a message on the way that is no failure (an address that did not serve and
  // the one tried next).
  std::function<void(const QString&)> note;
};

struct RefreshResult {
  std::optional<QString> error;  // the message for the user; empty on success
  bool diskFull = false;         // error says that the output's folder has no room left
  std::string summary;           // on success: editions, records added, removed, changed, history
};

// Runs the whole refresh. The new database's history carries the old one's: its records, as an
// earlier edition, and the history tables it held; an old file that cannot be read still gets
// replaced, and the summary says so. Needs a QCoreApplication. Downloads go to a new folder beside output
// under a temporary name of output's ("OUTPUT.tmp-XXXXXX"), removed at the end (what a killed run
// left is removed by the next); the build goes to a temporary file beside output that replaces
// it only when complete, as buildMdb does it. An existing output is replaced only when it is an
// SQLite database. The downloads together stop at options.limits.totalMs. Messages name the
// addresses and the entries of the archives, never a temporary path. On failure output is
// untouched and no temporary file is left.
RefreshResult refresh(const RefreshOptions& options);

// Why the file at path may not be replaced by a refresh (a folder, not an SQLite database),
// or nothing when it may (it is absent, or an SQLite database).
std::optional<std::string> refuseToReplace(const std::string& path);

// Checks the downloaded archive at path: a complete zip archive (every byte of the entry
// checked) holding one entry named expected (any letter case, in any folder), as the build
// takes it. from names the address in messages. missingEntry tells a readable archive without
// any entry of that name.
std::optional<QString> checkArchive(const QString& path, const QString& from, const QString& expected,
                                    bool& missingEntry);

}  // namespace telmaro::download
