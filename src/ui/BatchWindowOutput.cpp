// The batch window's candidates for a row, and its two ways out: the clipboard and a file.
#include "ui/BatchWindow.h"

#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "ui/BatchTableModel.h"
#include "ui/CandidateDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QSaveFile>

#include <optional>

namespace telmaro {
namespace {

const QChar kCr(u'\r');
const QString kCaption = QStringLiteral("TELMARO 一括変換");

QString thousands(qint64 n) { return QLocale(QLocale::English).toString(n); }

}  // namespace

// ---- Candidates --------------------------------------------------------------------------

void BatchWindow::chooseFor(int row) {
  const BatchTable& table = run_->table();
  if (row < 0 || row >= table.rowCount() || !run_->resolver()) return;
  const BatchRow& r = table.row(row);
  if (r.kind == BatchRowKind::Faulty) {
    boxes_.ok(table.input()->faultText(row));
    return;
  }
  if (r.kind != BatchRowKind::Converted) return;
  const QString address = table.input()->cell(row, table.column());
  const QString name = table.columns().name >= 0 ? table.input()->cell(row, table.columns().name) : QString();
  AddressAnswer answer = run_->resolver()(address, name);
  // The row's texts as the engine read them: the address, then the name it was given.
  const QString text = name.isEmpty() ? address : address + QStringLiteral("」「") + name;
  if (answer.candidates.empty()) {
    boxes_.ok(QStringLiteral("%1 行目「%2」には候補がありません。").arg(row + 1).arg(text));
    return;
  }
  if (candidates_) candidates_->close();
  candidates_ = new CandidateDialog(this, row, text, std::move(answer.candidates));
  connect(candidates_, &CandidateDialog::chosen, this, [this, dialog = candidates_.data()](int at) {
    const int row = dialog->row();
    if (row >= this->table().rowCount() || this->table().row(row).kind != BatchRowKind::Converted) return;
    run_->choose(row, dialog->candidates()[std::size_t(at)]);
    model_->tableRowsChanged(row, row);
    showCounts();
  });
  candidates_->open();
}

CandidateDialog* BatchWindow::candidateDialog() const { return candidates_.data(); }

// ---- Output ------------------------------------------------------------------------------

void BatchWindow::BtnCopy_Click() {
  if (!table().complete() || !table().input()) return;
  if (std::optional<QString> failed = clipboard_.setText(table().tabSeparated(chosenFields()))) {
    boxes_.ok(QStringLiteral("クリップボードにコピーできませんでした。") + kCr + *failed);
    return;
  }
  LblStatus->setText(QStringLiteral("%1 行をクリップボードにコピーしました。").arg(thousands(table().rowCount())));
}

void BatchWindow::BtnSave_Click() {
  if (!table().complete() || !table().input()) return;
  const bool asInput = cmbSaveForm->currentIndex() == 0 && !pasted_;
  QString suggested;
  if (inputPath_.isEmpty()) {
    suggested = QDir::homePath() + QStringLiteral("/一括変換.csv");
  } else {
    const QFileInfo in(inputPath_);
    suggested = in.absolutePath() + u'/' + in.completeBaseName() + QStringLiteral("_郵便番号.") +
                (asInput && !in.suffix().isEmpty() ? in.suffix() : QStringLiteral("csv"));
  }
  const QString path = files_.saveFile(QStringLiteral("変換結果の保存"), suggested,
                                       QStringLiteral("CSV (*.csv);;TSV (*.tsv *.txt);;すべてのファイル (*)"));
  if (!path.isEmpty()) saveTo(path);
}

bool BatchWindow::saveTo(const QString& path) {
  const QFileInfo target(path);
  const QString name = target.fileName();
  if (target.exists()) {
    const bool input = !inputPath_.isEmpty() && QFileInfo(inputPath_).canonicalFilePath() == target.canonicalFilePath();
    const QString question =
        input ? QStringLiteral("「%1」は読み込んだ元の一覧です。変換結果で置き換えますか？").arg(name) + kCr +
                    QStringLiteral("元の内容は残りません。")
              : QStringLiteral("「%1」は既にあります。置き換えますか？").arg(name);
    if (!boxes_.yesNo(question, kCaption)) return false;
  }
  const BatchSaveForm form = cmbSaveForm->currentIndex() == 0 && !pasted_ ? BatchSaveForm::AsInput
                                                                           : BatchSaveForm::Utf8WithBom;
  int substituted = 0;
  const QByteArray bytes = table().saved(chosenFields(), form, &substituted);
  // Written beside the target under another name and renamed over it once complete, so that a
  // failure leaves the old file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    boxes_.ok(QStringLiteral("「%1」に保存できませんでした。").arg(name) + kCr + file.errorString());
    return false;
  }
  LblStatus->setText(QStringLiteral("「%1」に保存しました。").arg(name));
  if (substituted > 0) {
    boxes_.ok(QStringLiteral("Shift_JIS で表せない文字 %1 字を「〓」にして保存しました。").arg(substituted));
  }
  return true;
}

}  // namespace telmaro
