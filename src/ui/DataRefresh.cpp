// The refresh command: the child process, the dialog that follows it, and the closing message.
#include "ui/DataRefresh.h"

#include "platform/MessageBoxes.h"
#include "refresh/DataEdition.h"
#include "refresh/RefreshRun.h"
#include "refresh/RefreshTarget.h"
#include "startup/SettingsState.h"
#include "ui/RefreshDialog.h"

#include <QCoreApplication>
#include <QWidget>

namespace telmaro {

DataRefresh::DataRefresh(MessageBoxes& boxes, const SettingsState& settings, QWidget* window,
                         std::function<void()> replaced)
    : QObject(window),
      boxes_(boxes),
      settings_(settings),
      window_(window),
      replaced_(std::move(replaced)),
      run_(new RefreshRun(this)),
      tool_(QCoreApplication::applicationDirPath() + QStringLiteral("/telmaro-mkdb")),
      where_(portableLocations(QCoreApplication::applicationDirPath())) {
  connect(run_, &RefreshRun::finished, this, &DataRefresh::ended);
  connect(run_, &RefreshRun::progressed, this, [this](const RefreshProgress& progress) {
    if (dialog_) dialog_->showProgress(progress);
  });
}

DataRefresh::~DataRefresh() {
  // The run ends its child first (its destructor waits), then the dialog goes with the window.
  run_->disconnect(this);
  delete run_;
}

bool DataRefresh::isRunning() const { return run_->isRunning(); }

RefreshDialog* DataRefresh::dialog() const { return dialog_.data(); }

void DataRefresh::setLocations(const AppLocations& where, SettingsState& settings) {
  where_ = where;
  movable_ = &settings;
}

void DataRefresh::F_Refresh() {
  if (run_->isRunning()) {
    if (dialog_) {
      dialog_->raise();
      dialog_->activateWindow();
    }
    return;
  }
  target_ = refreshTarget(settings_, where_);
  prepareRefreshTarget(target_, where_);  // a folder that cannot be made: the tool says so
  dialog_ = new RefreshDialog(window_);
  connect(dialog_, &RefreshDialog::cancelRequested, this, [this] {
    if (!run_->isRunning()) return;
    dialog_->showCancelling();
    run_->cancel();
  });
  dialog_->show();
  run_->start(tool_, baseUrl_, target_.database);
}

void DataRefresh::ended(const RefreshOutcome& outcome) {
  if (dialog_) {
    dialog_->hide();
    dialog_->deleteLater();
  }
  const QChar cr(u'\r');
  switch (outcome.kind) {
    case RefreshOutcome::Kind::Replaced: {
      if (target_.moves) followRefreshTarget(*movable_, where_, target_);
      if (replaced_) replaced_();
      QString text = QStringLiteral("郵便番号データを更新しました。");
      if (const std::optional<QDate> edition = readEdition(target_.database)) {
        text += cr + QStringLiteral("郵便番号データ ") + editionText(*edition);
      }
      boxes_.ok(text);
      break;
    }
    case RefreshOutcome::Kind::Cancelled:
      boxes_.ok(QStringLiteral("郵便番号データの更新を中止しました。データは以前のままです。"));
      break;
    case RefreshOutcome::Kind::Failed:
      boxes_.ok(QStringLiteral("郵便番号データを更新できませんでした。データは以前のままです。") + cr +
                outcome.message);
      break;
  }
}

}  // namespace telmaro
