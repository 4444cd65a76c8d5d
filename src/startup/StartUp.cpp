// F_StartUp and its database probe F_ChkMDB.
#include "startup/StartUp.h"

#include "search/Database.h"
#include "search/Schema.h"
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

  const QString programDir = services.programDirectory();
  const QString settingsPath = programDir + u'/' + state.gAppName + QStringLiteral(".INI");
  bool readFailed = false;
  if (services.isOrdinaryFile(settingsPath)) readFailed = F_ReadINI(state, settingsPath);
  if (!services.isOrdinaryFile(settingsPath) || readFailed) {
    state.gMDBpath = programDir + u'/';
    state.gMDBnme = state.gAppName + QStringLiteral(".MDB");
    state.gTBLnme = kDefaultTable;
  }

  QString head = kNotFound + kCR + kCR;
  bool done = false;
  while (!done) {
    // The marker is tested by itself as well, so that a file that happens to be named "@@@"
    // can never turn the loop into one that no longer asks.
    if (state.gMDBnme == kAskAgain || !services.isOrdinaryFile(state.databasePath())) {
      if (!services.yesNo(head + kYesLine + kCR + kNoLine, kCaption)) return true;
      const QString picked = services.F_GetMDB(kPickerFileName.toString());
      state.gMDBpath.clear();
      state.gMDBnme.clear();
      if (!picked.isEmpty()) takePickedPath(state, picked);
    }
    if (state.gMDBnme.isEmpty()) {
      head = kNotFound + kCR + kCR;
      state.gMDBnme = kAskAgain;
    } else if (F_ChkMDB(state)) {
      state.gMDBnme = kAskAgain;
      head = kFoundUnusable + kCR + kOtherPlace + kCR + kCR;
    } else {
      done = true;
    }
  }

  F_WriteINI(state, settingsPath);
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

bool F_ChkMDB(const SettingsState& state) {
  try {
    Connection connection;
    if (connection.open(state.databasePath())) return true;
    auto records = connection.execute(schema::kProbeQuery);
    if (!records) return true;
    const bool unusable = records->eof();
    records->close();
    connection.close();
    return unusable;
  } catch (...) {
    return true;
  }
}

}  // namespace telmaro
