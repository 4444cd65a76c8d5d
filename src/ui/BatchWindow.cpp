// The batch window's input (pasted, opened, dropped) and its run shown as it goes.
#include "ui/BatchWindow.h"

#include "address/AddressReasonText.h"

#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "ui/Accessibility.h"
#include "ui/BatchTableModel.h"
#include "ui/CandidateDialog.h"
#include "ui/Fonts.h"
#include "ui/OpenWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>

namespace telmaro {
namespace {

// The largest file the window reads: a list of a few hundred thousand rows is far smaller.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
const QChar kCr(u'\r');
const QString kCaption = QStringLiteral("TELMARO 一括変換");
// The counts' text on their chips, whatever the system's colours: the chips are light.
const QColor kChipText(0x00, 0x00, 0x00);

QString thousands(qint64 n) { return QLocale(QLocale::English).toString(n); }

// The separator of a file: by its name's ending, else by which of tab and comma its first line
// holds more of.
char separatorOf(const QString& path, const QByteArray& bytes) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"csv") return ',';
  if (suffix == u"tsv" || suffix == u"tab" || suffix == u"txt") return '\t';
  const QByteArray first = bytes.left(std::max<qsizetype>(bytes.indexOf('\n'), 0));
  return first.count('\t') > first.count(',') ? '\t' : ',';
}

}  // namespace

BatchWindow::BatchWindow(OpenWindows& windows, MessageBoxes& boxes, FileDialogs& files, Clipboard& clipboard,
                         BatchResolverSource engine, std::function<QString()> databasePath)
    : QWidget(nullptr),
      boxes_(boxes),
      files_(files),
      clipboard_(clipboard),
      databasePath_(std::move(databasePath)),
      run_(new BatchRun(std::move(engine), this)) {
  installAccessibleInterfaces();
  model_ = new BatchTableModel(run_->table(), this);
  setObjectName(QStringLiteral("frm_一括変換"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  setFont(gothicFont(9));
  resize(980, 620);
  buildControls();
  layOut();
  connect(run_, &BatchRun::listRead, this, &BatchWindow::listRead);
  connect(run_, &BatchRun::rowsConverted, this, &BatchWindow::rowsConverted);
  connect(run_, &BatchRun::ended, this, &BatchWindow::showEnd);
  windows.opened(this);
  enableControls();
}

BatchWindow::~BatchWindow() {
  // The view goes on asking its model while QWidget's destructor hides it, after the table is gone.
  ListBatch->setModel(nullptr);
  delete model_;
  delete run_;
}

// ---- Input -------------------------------------------------------------------------------

void BatchWindow::BtnPaste_Click() { pasteText(QApplication::clipboard()->text()); }

void BatchWindow::pasteText(const QString& text) {
  if (text.isEmpty()) {
    boxes_.ok(QStringLiteral("貼り付ける一覧がクリップボードにありません。") + kCr +
              QStringLiteral("表計算ソフトで住所や郵便番号の列を選んでコピーしてから、貼り付けてください。"));
    return;
  }
  QByteArray bytes = text.toUtf8();
  if (bytes.size() > kMaxFileBytes) {
    boxes_.ok(QStringLiteral("貼り付けた一覧が大きすぎます（256 MB まで）。"));
    return;
  }
  if (!mayReplaceList()) return;
  startInput(std::move(bytes), CsvOptions{'\t', TextEncoding::Utf8}, QStringLiteral("貼り付けた一覧"), QString(), true);
}

void BatchWindow::BtnOpen_Click() {
  const QString start = inputPath_.isEmpty() ? QDir::homePath() : QFileInfo(inputPath_).absolutePath();
  const QString path = files_.openFile(QStringLiteral("一括変換する一覧"), start,
                                       QStringLiteral("CSV・TSV (*.csv *.tsv *.txt);;すべてのファイル (*)"));
  if (!path.isEmpty()) openFile(path);
}

bool BatchWindow::openFile(const QString& path) {
  QFile file(path);
  const QFileInfo info(path);
  const QString name = info.fileName();
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    boxes_.ok(QStringLiteral("「%1」を開けませんでした。").arg(name) + kCr +
              (info.exists() && !info.isFile() ? QStringLiteral("ファイルではありません。") : file.errorString()));
    return false;
  }
  if (file.size() > kMaxFileBytes) {
    boxes_.ok(QStringLiteral("「%1」は大きすぎて開けません（256 MB まで）。").arg(name));
    return false;
  }
  if (!mayReplaceList()) return false;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    boxes_.ok(QStringLiteral("「%1」を読めませんでした。").arg(name) + kCr + file.errorString());
    return false;
  }
  const char separator = separatorOf(path, bytes);
  startInput(std::move(bytes), CsvOptions{separator, std::nullopt}, name, QFileInfo(path).absoluteFilePath(), false);
  return true;
}

bool BatchWindow::mayReplaceList() {
  const int chosen = table().chosenCount();
  return chosen == 0 ||
         boxes_.yesNo(
             QStringLiteral("新しい一覧を読み込むと、選んだ候補 %1 件は取り消されます。読み込みますか？").arg(chosen),
             kCaption);
}

void BatchWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  const bool file = mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile();
  if (file || mime->hasText()) event->acceptProposedAction();
}

void BatchWindow::dropEvent(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile()) {
    event->acceptProposedAction();
    openFile(mime->urls().first().toLocalFile());
  } else if (mime->hasText()) {
    event->acceptProposedAction();
    pasteText(mime->text());
  }
}

bool BatchWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBatch && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && ListBatch->currentIndex().isValid()) {
      chooseFor(model_->tableRow(ListBatch->currentIndex().row()));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void BatchWindow::startInput(QByteArray bytes, const CsvOptions& options, const QString& source,
                             const QString& path, bool pasted) {
  if (candidates_) candidates_->close();
  inputPath_ = path;
  pasted_ = pasted;
  source_ = source;
  LblSource->setText(source);
  run_->startList(std::move(bytes), options, databasePath_());
  // The list shown until now is gone: its rows, its columns, its counts and its reasons.
  model_->setReasonFilter(std::nullopt);
  model_->reload();
  cmbColumn->clear();
  cmbNameColumn->clear();
  showReasons();
  showRunning(QStringLiteral("読み込んでいます…"));
}

// ---- The run -----------------------------------------------------------------------------

void BatchWindow::showRunning(const QString& status) {
  LblStatus->setText(status);
  PrgBatch->setRange(0, 0);
  PrgBatch->show();
  BtnCancel->show();
  showCounts();
  enableControls();
}

void BatchWindow::listRead() {
  const BatchTable& table = run_->table();
  const BatchInput& input = *table.input();
  model_->reload();
  cmbColumn->clear();
  cmbNameColumn->clear();
  cmbNameColumn->addItem(QStringLiteral("（なし）"));
  for (int c = 0; c < input.listCells; ++c) {
    // Each column by its letters and what its first row holds.
    QString sample = input.recordCount() > 0 ? input.cell(0, c) : QString();
    sample.replace(u'\n', u' ').replace(u'\r', u' ');
    if (sample.size() > 16) sample = sample.left(16) + QStringLiteral("…");
    const QString item = BatchTableModel::columnLetters(c) + QStringLiteral("列") +
                         (sample.isEmpty() ? QString() : QStringLiteral("（") + sample + QStringLiteral("）"));
    cmbColumn->addItem(item);
    cmbNameColumn->addItem(item);
  }
  cmbColumn->setCurrentIndex(table.column());
  cmbNameColumn->setCurrentIndex(table.columns().name + 1);
  chkHeader->setChecked(table.header());
  cmbSaveForm->setCurrentIndex(pasted_ ? 1 : 0);
  PrgBatch->setRange(0, std::max(1, table.rowCount()));
  PrgBatch->setValue(0);
  LblStatus->setText(QStringLiteral("変換しています…"));
  LblSource->setText(source_ + QStringLiteral("（") +
                     (pasted_ ? QString()
                              : (input.encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Shift_JIS")) +
                                    (input.byteOrderMark ? QStringLiteral(" BOM付き") : QString()) + QStringLiteral("、")) +
                     (input.separator == '\t' ? QStringLiteral("タブ区切り") : QStringLiteral("カンマ区切り")) +
                     QStringLiteral("、%1 行）").arg(thousands(input.recordCount())));
  fitColumns();
  showCounts();
  enableControls();
  const BatchInput::Fault* whole = input.recordCount() == 1 ? input.faultOf(0) : nullptr;
  if (whole && whole->wholeInput) boxes_.ok(input.faultText(0));
}

void BatchWindow::fitColumns() {
  // To what the rows in sight hold, within bounds: a long address is cut, not the window.
  ListBatch->resizeColumnsToContents();
  for (int c = 0; c < model_->columnCount(); ++c) {
    ListBatch->setColumnWidth(c, std::clamp(ListBatch->columnWidth(c), 32, 300));
  }
  // The row numbers to the largest, which is seldom in sight.
  const QString largest = QString::number(std::max(1, table().rowCount()));
  const int margin = 2 * (ListBatch->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListBatch) + 1);
  const int digits = ListBatch->fontMetrics().horizontalAdvance(largest) + margin + 8;
  ListBatch->setColumnWidth(BatchTableModel::kRowColumn,
                            std::max({ListBatch->columnWidth(BatchTableModel::kRowColumn), digits,
                                      ListBatch->horizontalHeader()->sectionSizeHint(BatchTableModel::kRowColumn)}));
}

void BatchWindow::rowsConverted(int first, int last) {
  const BatchTable& table = run_->table();
  model_->tableRowsChanged(first, last);
  if (first == 0) fitColumns();
  const int done = table.rowCount() - table.pendingCount();
  PrgBatch->setValue(done);
  if (!run_->cancelling()) {
    LblStatus->setText(QStringLiteral("変換しています… %1 / %2 行").arg(thousands(done), thousands(table.rowCount())));
  }
  showCounts();
}

void BatchWindow::showEnd(bool done, const QString& failure) {
  const BatchTable& table = run_->table();
  PrgBatch->hide();
  BtnCancel->hide();
  if (done) {
    LblStatus->setText(QStringLiteral("%1 行を変換しました。").arg(thousands(table.rowCount())));
  } else if (failure.isEmpty()) {
    const int converted = table.rowCount() - table.pendingCount();
    LblStatus->setText(QStringLiteral("中止しました（%1 / %2 行）。").arg(thousands(converted), thousands(table.rowCount())));
  } else {
    LblStatus->setText(QStringLiteral("変換できませんでした。"));
  }
  if (model_->needsLookOnly() || model_->reasonFilter()) model_->reload();
  fitColumns();
  showCounts();
  showReasons();
  enableControls();
  if (!failure.isEmpty()) boxes_.ok(failure);
  emit runEnded();
}

bool BatchWindow::isRunning() const { return run_->isRunning(); }

void BatchWindow::BtnCancel_Click() {
  if (!run_->isRunning()) return;
  run_->cancel();
  BtnCancel->setEnabled(false);
  LblStatus->setText(QStringLiteral("中止しています…"));
}

void BatchWindow::closeEvent(QCloseEvent* event) {
  if (candidates_) candidates_->close();
  run_->clear();
  model_->reload();
  QWidget::closeEvent(event);
}

void BatchWindow::columnOrHeaderChanged() {
  const BatchTable& table = run_->table();
  if (!table.input() || isRunning()) return;
  BatchColumns columns;
  columns.address = std::max(0, cmbColumn->currentIndex());
  columns.name = std::max(0, cmbNameColumn->currentIndex()) - 1;  // the first entry is （なし）
  columns.header = chkHeader->isChecked();
  const BatchColumns& before = table.columns();
  if (columns == before) return;
  // A choice was made among the candidates of the row's address and name.
  const bool columnChanged = columns.address != before.address || columns.name != before.name;
  if (columnChanged && table.chosenCount() > 0 &&
      !boxes_.yesNo(QStringLiteral("列を変えると、選んだ候補 %1 件は取り消されます。列を変えますか？").arg(table.chosenCount()),
                    kCaption)) {
    cmbColumn->setCurrentIndex(before.address);
    cmbNameColumn->setCurrentIndex(before.name + 1);
    return;
  }
  run_->convertAgain(columns, databasePath_());
  showRunning(QStringLiteral("変換しています…"));
}

void BatchWindow::fieldsChanged() {
  model_->setFields(chosenFields());
  fitColumns();
}

std::vector<BatchField> BatchWindow::chosenFields() const {
  std::vector<BatchField> fields;
  for (std::size_t i = 0; i < chkField.size(); ++i)
    if (chkField[i] && chkField[i]->isChecked()) fields.push_back(batchFieldNames()[i].field);
  return fields;
}

void BatchWindow::showCounts() {
  const BatchTable& table = run_->table();
  if (!table.input()) {
    LblCounts->clear();
    LblCounts->setAccessibleName(QStringLiteral("件数"));
    return;
  }
  const auto n = table.counts();
  struct Part {
    BatchRow row;
    const char* name;
    int count;
  };
  auto converted = [](BatchVerdict v) {
    BatchRow row;
    row.kind = BatchRowKind::Converted;
    row.verdict = v;
    return row;
  };
  BatchRow faulty;
  faulty.kind = BatchRowKind::Faulty;
  const Part parts[] = {
      {converted(BatchVerdict::Decided), "決定", n[0]},      {converted(BatchVerdict::Unsure), "要確認", n[4]},
      {converted(BatchVerdict::Chosen), "選択", n[1]},      {converted(BatchVerdict::Several), "複数候補", n[2]},
      {converted(BatchVerdict::NotFound), "該当なし", n[3]}, {faulty, "エラー", n[BatchTable::kFaultyCount]},
  };
  QString text;
  QString spoken;
  for (const Part& p : parts) {
    const QString part = QString::fromUtf8(p.name) + u' ' + thousands(p.count) + QStringLiteral(" 行");
    text += QStringLiteral("<span style=\"background-color:%1; color:%2\">&nbsp;%3&nbsp;</span>&nbsp;&nbsp;")
                .arg(BatchTableModel::background(p.row).name(), kChipText.name(), part.toHtmlEscaped());
    spoken += part + QStringLiteral("、");
  }
  LblCounts->setText(text);
  LblCounts->setAccessibleName(QStringLiteral("件数: ") + spoken.chopped(1));
}

void BatchWindow::showReasons() {
  const std::optional<AddressReason> shown = model_->reasonFilter();
  cmbReason->clear();
  cmbReason->addItem(QStringLiteral("すべての理由"));
  const auto counts = run_->table().reasonCounts();
  for (int r = 0; r < kAddressReasonCount; ++r) {
    if (counts[std::size_t(r)] == 0) continue;
    AddressAnswer none;  // the words without what an answer would name
    QString text = addressReasonShortText(AddressReason(r), none);
    if (AddressReason(r) == AddressReason::CodeDisagrees) text = QStringLiteral("郵便番号が住所と合いません");
    cmbReason->addItem(text + QStringLiteral("（%1 行）").arg(thousands(counts[std::size_t(r)])), r);
    cmbReason->setItemData(cmbReason->count() - 1, addressReasonText(AddressReason(r), none), Qt::ToolTipRole);
    if (shown && int(*shown) == r) cmbReason->setCurrentIndex(cmbReason->count() - 1);
  }
  if (shown && cmbReason->currentIndex() == 0) model_->setReasonFilter(std::nullopt);
}

void BatchWindow::enableControls() {
  const BatchTable& table = run_->table();
  const bool running = isRunning();
  const bool ready = !running && table.input() && table.rowCount() > 0 && table.complete();
  BtnPaste->setEnabled(true);
  BtnOpen->setEnabled(true);
  cmbColumn->setEnabled(!running && cmbColumn->count() > 0);
  cmbNameColumn->setEnabled(!running && cmbNameColumn->count() > 1);
  chkHeader->setEnabled(!running && table.input());
  cmbReason->setEnabled(!running);
  BtnCancel->setEnabled(running && !run_->cancelling());
  BtnCopy->setEnabled(ready);
  BtnSave->setEnabled(ready);
  cmbSaveForm->setEnabled(ready);
  // Pasted text has no file whose form could be kept.
  if (auto* model = qobject_cast<QStandardItemModel*>(cmbSaveForm->model())) {
    if (QStandardItem* item = model->item(0)) item->setEnabled(!pasted_);
  }
}

}  // namespace telmaro
