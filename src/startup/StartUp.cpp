// F_StartUp and its database probe F_ChkMDB.
#include "startup/StartUp.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "startup/DatabasePlace.h"
#include "startup/MdbPicker.h"
#include "startup/SettingsFile.h"

#include <QStringList>

#include <exception>

namespace telmaro {
namespace {

const QString kAppName = QStringLiteral("TELMARO");
const QString kDefaultTable = QStringLiteral("ZIPDATA");
// A file name no database bears: set after a failed pass so that the next pass asks again.
const QString kAskAgain = QStringLiteral("@@@");

// The pieces of the question. Lines are joined with a lone CR.
const QString kCR = QStringLiteral("\r");
const QString kNotFound = QStringLiteral("TELMARO.MDBが見つかりません。場所を設定しますか？");
const QString kFoundUnusable = QStringLiteral("TELMARO.MDBが見つかりましたが\u3000郵便番号MDBとして処理できません。");
const QString kOtherPlace = QStringLiteral("他の場所を設定しますか？");
const QString kYesLine = QStringLiteral("「はい」\u3000\uFF1ATELMARO.MDBの場所を設定します\uFF61 ");
const QString kNoLine = QStringLiteral("「いいえ」：存在しないので「VORNESK」の「郵便番号MDB」で作成してください。処理を中止します。");
const QString kCaption = QStringLiteral("郵便番号MDBの設定");

// Splits a picked full path at every "/": all parts but the last, each followed by "/", form
// the directory; the last part is the file name. "//srv/share/TELMARO.MDB" keeps "//srv/share/".
void takePickedPath(SettingsState& state, const QString& picked) {
  const QStringList parts = picked.split(u'/');
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) state.gMDBpath += parts[i] + u'/';
  state.gMDBnme = parts.back();
}

bool startUp(SettingsState& state, RomaTable& table, StartupServices& services) {
  F_setROMA(table, services);
  state.gAppName = kAppName;

  const AppLocations where = services.locations();
  const QString defaultName = state.gAppName + QStringLiteral(".MDB");
  const QString settingsPath = settingsFilePath(where, state.gAppName);
  const bool haveFile = services.isOrdinaryFile(settingsPath);
  const bool readFailed = haveFile && F_ReadINI(state, settingsPath);
  // A settings file that tells no location (none of the program's section, or a directory or file
  // name missing or empty) counts as none: the database is looked for where it would be without
  // one, and the file is written afresh once it is found.
  const bool fromFile = haveFile && !readFailed && !state.gMDBpath.isEmpty() && !state.gMDBnme.isEmpty();
  if (!fromFile) {
    state.gMDBpath =
        defaultDatabaseDir(where, defaultName, [&](const QString& path) { return services.isOrdinaryFile(path); });
    state.gMDBnme = defaultName;
    state.gTBLnme = kDefaultTable;
  }
  // A relative directory in the settings file is taken from the program's folder, never from
  // wherever the program was started, and the file goes on recording it as it was given for as
  // long as the database stays there.
  const QString givenPath = state.gMDBpath;
  if (fromFile) state.gMDBpath = settingsDatabaseDir(givenPath, where.programDir);
  const QString resolvedPath = state.gMDBpath;

  QString head = kNotFound + kCR + kCR;
  QString reason;  // why the last probe failed, shown with the question that follows it
  bool done = false;
  while (!done) {
    // The marker is tested by itself as well, so that a file that happens to be named "@@@"
    // can never turn the loop into one that no longer asks. An empty directory counts as no
    // location, like a missing key, rather than as the current directory.
    if (state.gMDBnme == kAskAgain || state.gMDBpath.isEmpty() || !services.isOrdinaryFile(state.databasePath())) {
      if (!services.yesNoWithDetail(head + kYesLine + kCR + kNoLine, kCaption, reason)) return true;
      const QString picked = services.F_GetMDB(kPickerFileName.toString());
      state.gMDBpath.clear();
      state.gMDBnme.clear();
      if (!picked.isEmpty()) takePickedPath(state, picked);
    }
    if (state.gMDBnme.isEmpty()) {
      head = kNotFound + kCR + kCR;
      reason.clear();
      state.gMDBnme = kAskAgain;
    } else if (std::optional<QString> unusable = mdbUnusableReason(state)) {
      state.gMDBnme = kAskAgain;
      head = kFoundUnusable + kCR + kOtherPlace + kCR + kCR;
      reason = *unusable;
    } else {
      done = true;
    }
  }

  SettingsState recorded = state;
  if (fromFile && state.gMDBpath == resolvedPath) recorded.gMDBpath = givenPath;
  if (where.installed) makeUserDirectory(where.configDir);
  F_WriteINI(recorded, settingsPath);
  return false;
}

}  // namespace

bool F_StartUp(SettingsState& state, RomaTable& table, StartupServices& services) {
  try {
    return startUp(state, table, services);
  } catch (const std::exception& e) {
    services.ok(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    services.ok(QStringLiteral("予期しないエラーが発生しました。"));
  }
  return true;
}

bool F_ChkMDB(const SettingsState& state) { return mdbUnusableReason(state).has_value(); }

std::optional<QString> mdbUnusableReason(const SettingsState& state) {
  try {
    Connection connection;
    if (DbStatus failed = connection.open(state.databasePath())) return failed->description;
    // Tables that would run the file's own code are refused before anything is read.
    for (const QString& table : {schema::kZipTable, schema::kPrefTable}) {
      if (DbStatus refused = connection.requireOrdinaryTable(table)) return refused->description;
    }
    auto records = connection.execute(schema::kProbeQuery);
    if (!records) return records.error().description;
    const bool unusable = records->eof();
    records->close();
    connection.close();
    if (unusable) return QStringLiteral("ZIPDATA に行がありません。");
    return std::nullopt;
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
    return QStringLiteral("予期しないエラーが発生しました。");
  }
}

}  // namespace telmaro
