// The main window's side of the data refresh: the edition in the caption, and the command on
// the title label's context menu. The work itself is DataRefresh's.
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

void frm_main::showEdition() { setWindowTitle(editionCaption(readEdition(settings_.databasePath()))); }

}  // namespace telmaro
