// The main window's side of the data refresh: the edition in the caption, which follows the
// file when it is replaced outside the program, and the command on the title label's context
// menu. The work itself is DataRefresh's.
#include "ui/frm_main.h"

#include "refresh/DataEdition.h"
#include "startup/SettingsState.h"
#include "ui/DataRefresh.h"

#include <QAction>
#include <QLabel>

namespace telmaro {

void frm_main::setUpRefresh() {
  dataRefresh = new DataRefresh(boxes_, settings_, this, [this] { showEdition(); });
  ActRefresh = new QAction(QStringLiteral("郵便番号データを更新..."), Label1);
  ActRefresh->setObjectName(QStringLiteral("ActRefresh"));
  connect(ActRefresh, &QAction::triggered, dataRefresh, &DataRefresh::F_Refresh);
  Label1->addAction(ActRefresh);
  Label1->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void frm_main::showEdition() {
  // The identity first: should the file change while its edition is read, the next search sees
  // it as changed and reads the edition again.
  shownFile_ = fileIdentity(settings_.databasePath());
  setWindowTitle(editionCaption(readEdition(settings_.databasePath()), today_.isValid() ? today_ : QDate::currentDate()));
  // A file that has changed since the window was first drawn (a refresh put a new one in its
  // place): its address engine is built anew in the background.
  if (isVisible()) warmUpAddressEngine();
}

void frm_main::followDatabaseFile() {
  if (fileIdentity(settings_.databasePath()) != shownFile_) showEdition();
}

}  // namespace telmaro
