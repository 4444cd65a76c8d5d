// The main window's side of the batch window: where it is reached (the search box's context
// menu, the title label's, the help window's button), the services it is given, and the one
// window open at a time.
#include "ui/frm_main.h"

#include "address/AddressIndex.h"
#include "address/AddressIndexCache.h"
#include "startup/SettingsState.h"
#include "ui/BatchWindow.h"
#include "ui/QtFileDialogs.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace telmaro {

void frm_main::setUpBatch() {
  engines_ = std::make_unique<AddressIndexCache>();
  systemFiles_ = std::make_unique<QtFileDialogs>();
  files_ = systemFiles_.get();
  ActBatch = new QAction(QStringLiteral("一括変換..."), this);
  ActBatch->setObjectName(QStringLiteral("ActBatch"));
  connect(ActBatch, &QAction::triggered, this, &frm_main::openBatchWindow);
  Label1->addAction(ActBatch);  // after the data refresh
  TxtSRCH->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TxtSRCH, &QLineEdit::customContextMenuRequested, this, &frm_main::showSearchBoxMenu);
}

void frm_main::showSearchBoxMenu(const QPoint& at) {
  if (searchBoxMenu_) searchBoxMenu_->close();
  QMenu* menu = TxtSRCH->createStandardContextMenu();  // undo, cut, copy, paste, ...
  menu->setObjectName(QStringLiteral("SearchBoxMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addSeparator();
  menu->addAction(ActBatch);
  searchBoxMenu_ = menu;
  menu->popup(TxtSRCH->mapToGlobal(at));
}

QMenu* frm_main::searchBoxMenu() const { return searchBoxMenu_.data(); }

void frm_main::setFileDialogs(FileDialogs& files) { files_ = &files; }

BatchWindow* frm_main::batchWindow() const { return batch_.data(); }

void frm_main::openBatchWindow() {
  // A batch window that has been closed but not yet deleted no longer counts as open.
  if (batch_.isNull() || !batch_->isVisible()) {
    AddressIndexCache& engines = *engines_;
    auto engine = [&engines](const QString& path) -> DbResult<AddressResolver> {
      DbResult<std::shared_ptr<const AddressIndex>> index = engines.get(path);
      if (!index) return index.error();
      return AddressResolver([index = *index](QStringView text, QStringView name) { return index->resolve(text, name); });
    };
    batch_ = new BatchWindow(windows_, boxes_, *files_, clipboard(), engine, [this] { return settings_.databasePath(); });
  }
  batch_->show();
  batch_->raise();
  batch_->activateWindow();
}

}  // namespace telmaro
