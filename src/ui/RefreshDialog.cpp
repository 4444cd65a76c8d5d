// Layout and behaviour of the refresh progress dialog.
#include "ui/RefreshDialog.h"

#include "refresh/RefreshProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace telmaro {

// Builds the progress dialog, which only reports the wish to cancel: the button and reject() both
// emit cancelRequested(). The disabled button doubles as the cancelling state, set by
// showCancelling() and checked by showProgress(), so that late progress does not overwrite the
// text. Nothing here enables the button again.
RefreshDialog::RefreshDialog(QWidget* owner)
    : QDialog(owner),
      LblStage(new QLabel(QStringLiteral("日本郵便の郵便番号データに接続しています…"), this)),
      PrgRefresh(new QProgressBar(this)),
      BtnCancel(new QPushButton(QStringLiteral("中止"), this)) {
  setObjectName(QStringLiteral("frm_更新"));
  setWindowTitle(QStringLiteral("TELMARO 郵便番号データの更新"));
  setModal(false);
  setWindowModality(Qt::NonModal);

  LblStage->setObjectName(QStringLiteral("LblStage"));
  LblStage->setMinimumWidth(420);
  PrgRefresh->setObjectName(QStringLiteral("PrgRefresh"));
  PrgRefresh->setRange(0, 0);  // busy until a total is known
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  // Push buttons in a QDialog are auto-default otherwise, and Enter could then trigger the cancel.
  BtnCancel->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LblStage);
  layout->addWidget(PrgRefresh);
  layout->addWidget(BtnCancel, 0, Qt::AlignRight);

  connect(BtnCancel, &QPushButton::clicked, this, &RefreshDialog::cancelRequested);
}

void RefreshDialog::showProgress(const RefreshProgress& progress) {
  if (!BtnCancel->isEnabled()) return;  // cancelling: the text stays so
  LblStage->setText(progressText(progress));
  // The bar counts in thousandths, so 250 fills a quarter of it.
  if (const std::optional<int> permille = progressPermille(progress)) {
    PrgRefresh->setRange(0, 1000);
    PrgRefresh->setValue(*permille);
  } else {
    PrgRefresh->setRange(0, 0);
  }
}

void RefreshDialog::showCancelling() {
  BtnCancel->setEnabled(false);
  LblStage->setText(QStringLiteral("更新を中止しています…"));
}

// QDialog's close handling calls this as well, and ignores the close when the dialog is still
// visible afterwards.
void RefreshDialog::reject() { emit cancelRequested(); }

}  // namespace telmaro
