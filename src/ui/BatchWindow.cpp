// Layout, input, the conversion on its worker thread, the candidates, and the output of the
// batch window.
#include "ui/BatchWindow.h"

#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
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
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <optional>

namespace telmaro {
namespace {

// The largest file the window reads: a list of a few hundred thousand rows is far smaller.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;
const QChar kCr(u'\r');
const QString kCaption = QStringLiteral("TELMARO 一括変換");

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

// The sample proposeColumn reads: the first records with their cells.
std::vector<CsvRecord> sampleOf(const BatchInput& input) {
  std::vector<CsvRecord> sample;
  for (int r = 0; r < input.recordCount() && r < kProposalSample; ++r) {
    CsvRecord record;
    record.number = r + 1;
    record.fault = input.records[std::size_t(r)].fault;
    for (int c = 0; c < input.cellCount(r); ++c) record.cells.push_back(input.cell(r, c));
    sample.push_back(std::move(record));
  }
  return sample;
}

}  // namespace

// One conversion: what it reads and how far it has gone. The worker thread holds it as long as
// it runs; the window drops whatever arrives from a job that is no longer its own.
struct BatchWindow::Job {
  std::atomic<bool> cancel{false};
  QByteArray bytes;                          // to read, when input is not set
  CsvOptions options;
  std::shared_ptr<const BatchInput> input;   // already read
  std::optional<int> column;                 // unset: proposed
  std::optional<bool> header;
  QString databasePath;
};

BatchWindow::BatchWindow(OpenWindows& windows, MessageBoxes& boxes, FileDialogs& files, Clipboard& clipboard,
                         BatchResolverSource engine, std::function<QString()> databasePath)
    : QWidget(nullptr),
      boxes_(boxes),
      files_(files),
      clipboard_(clipboard),
      engine_(std::move(engine)),
      databasePath_(std::move(databasePath)),
      model_(new BatchTableModel(table_, this)) {
  setObjectName(QStringLiteral("frm_一括変換"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  setFont(gothicFont(9));
  resize(980, 620);
  buildControls();
  windows.opened(this);
  enableControls();
}

BatchWindow::~BatchWindow() {
  stopJob();
  // The view goes on asking its model while QWidget's destructor hides it, after table_ is gone.
  ListBatch->setModel(nullptr);
  delete model_;
}

void BatchWindow::buildControls() {
  auto button = [this](const char* name, const QString& caption, const QString& accessible) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromUtf8(name));
    b->setAccessibleName(accessible);
    b->setAutoDefault(false);
    return b;
  };
  BtnPaste = button("BtnPaste", QStringLiteral("貼り付け (Ctrl+V)"),
                    QStringLiteral("表計算ソフトでコピーした一覧を貼り付け"));
  BtnOpen = button("BtnOpen", QStringLiteral("ファイルを開く..."), QStringLiteral("CSV または TSV のファイルを開く"));
  LblSource = new QLabel(QStringLiteral("一覧を貼り付けるか、CSV ファイルを開くか、この画面に落としてください。"), this);
  LblSource->setObjectName(QStringLiteral("LblSource"));
  LblSource->setTextFormat(Qt::PlainText);

  LblColumn = new QLabel(QStringLiteral("住所・郵便番号の列"), this);
  LblColumn->setObjectName(QStringLiteral("LblColumn"));
  cmbColumn = new QComboBox(this);
  cmbColumn->setObjectName(QStringLiteral("cmbColumn"));
  cmbColumn->setAccessibleName(QStringLiteral("住所または郵便番号の列"));
  cmbColumn->setMinimumContentsLength(24);
  LblColumn->setBuddy(cmbColumn);
  chkHeader = new QCheckBox(QStringLiteral("1行目は見出し"), this);
  chkHeader->setObjectName(QStringLiteral("chkHeader"));
  chkHeader->setAccessibleName(QStringLiteral("1行目は見出し"));

  LblFields = new QLabel(QStringLiteral("追加する項目"), this);
  LblFields->setObjectName(QStringLiteral("LblFields"));
  const std::vector<BatchField> defaults = defaultBatchFields();
  for (std::size_t i = 0; i < batchFieldNames().size(); ++i) {
    const BatchField field = batchFieldNames()[i].field;
    auto* box = new QCheckBox(batchFieldHeader(field), this);
    box->setObjectName(QStringLiteral("chkField_") + batchFieldOption(field));
    box->setAccessibleName(QStringLiteral("追加する項目: ") + batchFieldHeader(field));
    box->setChecked(std::find(defaults.begin(), defaults.end(), field) != defaults.end());
    connect(box, &QCheckBox::toggled, this, &BatchWindow::fieldsChanged);
    chkField[i] = box;
  }

  ListBatch = new QTableView(this);
  ListBatch->setObjectName(QStringLiteral("ListBatch"));
  ListBatch->setAccessibleName(QStringLiteral("変換結果の一覧"));
  ListBatch->setModel(model_);
  ListBatch->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListBatch->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBatch->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListBatch->setWordWrap(false);
  ListBatch->verticalHeader()->hide();
  // Fixed row heights: the view then never measures the rows, however many there are.
  ListBatch->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ListBatch->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  ListBatch->horizontalHeader()->setDefaultSectionSize(140);
  ListBatch->installEventFilter(this);
  connect(ListBatch, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { chooseFor(model_->tableRow(index.row())); });

  LblCounts = new QLabel(this);
  LblCounts->setObjectName(QStringLiteral("LblCounts"));
  LblCounts->setAccessibleName(QStringLiteral("件数"));
  chkNeedsLook = new QCheckBox(QStringLiteral("確認が必要な行だけ表示"), this);
  chkNeedsLook->setObjectName(QStringLiteral("chkNeedsLook"));
  chkNeedsLook->setAccessibleName(QStringLiteral("確認が必要な行だけ表示"));
  connect(chkNeedsLook, &QCheckBox::toggled, this, [this](bool only) { model_->setNeedsLookOnly(only); });

  PrgBatch = new QProgressBar(this);
  PrgBatch->setObjectName(QStringLiteral("PrgBatch"));
  PrgBatch->setAccessibleName(QStringLiteral("変換の進み具合"));
  PrgBatch->hide();
  BtnCancel = button("BtnCancel", QStringLiteral("中止"), QStringLiteral("変換を中止"));
  BtnCancel->hide();
  LblStatus = new QLabel(this);
  LblStatus->setObjectName(QStringLiteral("LblStatus"));
  LblStatus->setTextFormat(Qt::PlainText);

  BtnCopy = button("BtnCopy", QStringLiteral("結果をコピー"),
                   QStringLiteral("変換結果をすべてクリップボードにコピー（表計算ソフトに貼り付けられます）"));
  cmbSaveForm = new QComboBox(this);
  cmbSaveForm->setObjectName(QStringLiteral("cmbSaveForm"));
  cmbSaveForm->setAccessibleName(QStringLiteral("保存の形式"));
  cmbSaveForm->addItem(QStringLiteral("元のファイルと同じ形式"));
  cmbSaveForm->addItem(QStringLiteral("UTF-8 (BOM付き、表計算ソフト向け)"));
  BtnSave = button("BtnSave", QStringLiteral("CSV で保存..."), QStringLiteral("変換結果を CSV ファイルに保存"));
  BtnEND = button("BtnEND", QStringLiteral("閉じる"), QStringLiteral("一括変換の画面を閉じる"));

  connect(BtnPaste, &QPushButton::clicked, this, &BatchWindow::BtnPaste_Click);
  connect(BtnOpen, &QPushButton::clicked, this, &BatchWindow::BtnOpen_Click);
  connect(BtnCopy, &QPushButton::clicked, this, &BatchWindow::BtnCopy_Click);
  connect(BtnSave, &QPushButton::clicked, this, &BatchWindow::BtnSave_Click);
  connect(BtnCancel, &QPushButton::clicked, this, &BatchWindow::BtnCancel_Click);
  connect(BtnEND, &QPushButton::clicked, this, &QWidget::close);
  connect(cmbColumn, &QComboBox::activated, this, [this](int) { columnOrHeaderChanged(); });
  connect(chkHeader, &QCheckBox::clicked, this, [this](bool) { columnOrHeaderChanged(); });
  auto* paste = new QShortcut(QKeySequence::Paste, this);
  connect(paste, &QShortcut::activated, this, &BatchWindow::BtnPaste_Click);

  auto* top = new QHBoxLayout;
  top->addWidget(BtnPaste);
  top->addWidget(BtnOpen);
  top->addWidget(LblSource, 1);
  auto* column = new QHBoxLayout;
  column->addWidget(LblColumn);
  column->addWidget(cmbColumn);
  column->addWidget(chkHeader);
  column->addStretch();
  auto* fields = new QHBoxLayout;
  fields->addWidget(LblFields);
  for (QCheckBox* box : chkField) fields->addWidget(box);
  fields->addStretch();
  auto* counts = new QHBoxLayout;
  counts->addWidget(LblCounts, 1);
  counts->addWidget(chkNeedsLook);
  auto* progress = new QHBoxLayout;
  progress->addWidget(PrgBatch, 1);
  progress->addWidget(BtnCancel);
  progress->addWidget(LblStatus, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(BtnCopy);
  bottom->addSpacing(24);
  bottom->addWidget(cmbSaveForm);
  bottom->addWidget(BtnSave);
  bottom->addStretch();
  bottom->addWidget(BtnEND);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(column);
  layout->addLayout(fields);
  layout->addWidget(ListBatch, 1);
  layout->addLayout(counts);
  layout->addLayout(progress);
  layout->addLayout(bottom);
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
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    boxes_.ok(QStringLiteral("「%1」を読めませんでした。").arg(name) + kCr + file.errorString());
    return false;
  }
  const char separator = separatorOf(path, bytes);
  startInput(std::move(bytes), CsvOptions{separator, std::nullopt}, name, QFileInfo(path).absoluteFilePath(), false);
  return true;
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
  stopJob();
  if (candidates_) candidates_->close();
  inputPath_ = path;
  pasted_ = pasted;
  source_ = source;
  LblSource->setText(source);
  table_.setInput(nullptr);
  model_->reload();
  cmbColumn->clear();
  auto job = std::make_shared<Job>();
  job->bytes = std::move(bytes);
  job->options = options;
  startRun(std::move(job));
}

// ---- The conversion ----------------------------------------------------------------------

void BatchWindow::startRun(std::shared_ptr<Job> job) {
  job->databasePath = databasePath_();
  job_ = job;
  LblStatus->setText(QStringLiteral("変換しています…"));
  PrgBatch->setRange(0, 0);
  PrgBatch->show();
  BtnCancel->show();
  enableControls();
  thread_ = QThread::create([this, job, engine = engine_] {
    // Everything the window gets goes through its event loop; a job it has dropped is ignored.
    auto post = [this, job](std::function<void()> step) {
      QMetaObject::invokeMethod(this, [this, job, step = std::move(step)] {
        if (job == job_) step();
      }, Qt::QueuedConnection);
    };
    std::shared_ptr<const BatchInput> input = job->input;
    if (!input) {
      input = readBatchInput(std::move(job->bytes), job->options, &job->cancel);
      if (!input) {
        post([this, job] { jobEnded(job, false, QString()); });
        return;
      }
    }
    DbResult<AddressResolver> resolver = engine(job->databasePath);
    if (!resolver) {
      post([this, job, input] { inputRead(job, input, 0, false); });
      const QString failure =
          QStringLiteral("郵便番号データを読めないため、変換できません。") + kCr + resolver.error().description;
      post([this, job, failure] { jobEnded(job, false, failure); });
      return;
    }
    const AddressResolver resolve = *resolver;
    int column = job->column.value_or(0);
    bool header = job->header.value_or(false);
    if (!job->column) {
      const ColumnProposal proposal = proposeColumn(sampleOf(*input), resolve, job->header);
      column = proposal.column.value_or(0);
      header = proposal.header;
    }
    post([this, job, input, column, header, resolve] {
      resolve_ = resolve;
      inputRead(job, input, column, header);
    });
    // A few threads convert at once, leaving cores for the window and the rest. Each more thread
    // costs the allocator's own few MB; past three they buy little.
    const int threads = std::clamp(QThread::idealThreadCount() - 2, 1, 3);
    const bool done = convertBatch(*input, column, header, resolve, job->cancel, [&](BatchChunk&& chunk) {
      auto shared = std::make_shared<BatchChunk>(std::move(chunk));
      post([this, job, shared] { chunkArrived(job, *shared); });
    }, 2000, threads);
    post([this, job, done] { jobEnded(job, done, QString()); });
  });
  thread_->start();
}

void BatchWindow::stopJob() {
  if (job_) job_->cancel = true;
  job_.reset();
  if (thread_) {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
  }
}

void BatchWindow::inputRead(const std::shared_ptr<Job>&, std::shared_ptr<const BatchInput> input, int column,
                            bool header) {
  if (table_.input() != input) table_.setInput(input);
  table_.beginRun(column, header);
  model_->reload();
  cmbColumn->clear();
  for (int c = 0; c < input->listCells; ++c) {
    // Each column by its letters and what its first row holds.
    QString sample = input->recordCount() > 0 ? input->cell(0, c) : QString();
    sample.replace(u'\n', u' ').replace(u'\r', u' ');
    if (sample.size() > 16) sample = sample.left(16) + QStringLiteral("…");
    cmbColumn->addItem(BatchTableModel::columnLetters(c) + QStringLiteral("列") +
                       (sample.isEmpty() ? QString() : QStringLiteral("（") + sample + QStringLiteral("）")));
  }
  cmbColumn->setCurrentIndex(column);
  chkHeader->setChecked(header);
  cmbSaveForm->setCurrentIndex(pasted_ ? 1 : 0);
  PrgBatch->setRange(0, std::max(1, table_.rowCount()));
  PrgBatch->setValue(0);
  LblSource->setText(source_ + QStringLiteral("（") +
                     (pasted_ ? QString()
                              : (input->encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Shift_JIS")) +
                                    (input->byteOrderMark ? QStringLiteral(" BOM付き") : QString()) + QStringLiteral("、")) +
                     (input->separator == '\t' ? QStringLiteral("タブ区切り") : QStringLiteral("カンマ区切り")) +
                     QStringLiteral("、%1 行）").arg(thousands(input->recordCount())));
  showCounts();
  if (input->recordCount() == 1 && input->records[0].wholeInput) boxes_.ok(input->faultText(0));
}

void BatchWindow::fitColumns() {
  // To what the rows in sight hold, within bounds: a long address is cut, not the window.
  ListBatch->resizeColumnsToContents();
  for (int c = 0; c < model_->columnCount(); ++c) {
    ListBatch->setColumnWidth(c, std::clamp(ListBatch->columnWidth(c), 32, 300));
  }
}

void BatchWindow::chunkArrived(const std::shared_ptr<Job>&, BatchChunk& chunk) {
  const int first = chunk.firstRow;
  const int last = first + int(chunk.rows.size()) - 1;
  table_.apply(std::move(chunk));
  model_->tableRowsChanged(first, last);
  if (first == 0) fitColumns();
  const int done = table_.rowCount() - table_.pendingCount();
  PrgBatch->setValue(done);
  LblStatus->setText(QStringLiteral("変換しています… %1 / %2 行").arg(thousands(done), thousands(table_.rowCount())));
  showCounts();
}

void BatchWindow::jobEnded(const std::shared_ptr<Job>&, bool done, const QString& failure) {
  stopJob();  // this was the worker's last step: it ends without anything left to cancel
  PrgBatch->hide();
  BtnCancel->hide();
  if (done) {
    LblStatus->setText(QStringLiteral("%1 行を変換しました。").arg(thousands(table_.rowCount())));
  } else if (failure.isEmpty()) {
    const int converted = table_.rowCount() - table_.pendingCount();
    LblStatus->setText(QStringLiteral("中止しました（%1 / %2 行）。").arg(thousands(converted), thousands(table_.rowCount())));
  } else {
    LblStatus->setText(QStringLiteral("変換できませんでした。"));
  }
  if (model_->needsLookOnly()) model_->reload();
  fitColumns();
  showCounts();
  enableControls();
  if (!failure.isEmpty()) boxes_.ok(failure);
  emit runEnded();
}

bool BatchWindow::isRunning() const { return job_ != nullptr; }

void BatchWindow::BtnCancel_Click() {
  if (!job_) return;
  job_->cancel = true;  // the worker stops at its next record and says so
  BtnCancel->setEnabled(false);
  LblStatus->setText(QStringLiteral("中止しています…"));
}

void BatchWindow::closeEvent(QCloseEvent* event) {
  stopJob();
  if (candidates_) candidates_->close();
  QWidget::closeEvent(event);
}

void BatchWindow::columnOrHeaderChanged() {
  if (!table_.input() || isRunning()) return;
  const int column = std::max(0, cmbColumn->currentIndex());
  const bool header = chkHeader->isChecked();
  if (column == table_.column() && header == table_.header()) return;
  if (column != table_.column() && table_.chosenCount() > 0 &&
      !boxes_.yesNo(QStringLiteral("列を変えると、選んだ候補 %1 件は取り消されます。列を変えますか？").arg(table_.chosenCount()),
                    kCaption)) {
    cmbColumn->setCurrentIndex(table_.column());
    return;
  }
  auto job = std::make_shared<Job>();
  job->input = table_.input();
  job->column = column;
  job->header = header;
  startRun(std::move(job));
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
  if (!table_.input()) {
    LblCounts->clear();
    return;
  }
  const std::array<int, 5> n = table_.counts();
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
      {converted(BatchVerdict::Decided), "決定", n[0]},      {converted(BatchVerdict::Chosen), "選択", n[1]},
      {converted(BatchVerdict::Several), "複数候補", n[2]}, {converted(BatchVerdict::NotFound), "該当なし", n[3]},
      {faulty, "エラー", n[4]},
  };
  QString text;
  QString spoken;
  for (const Part& p : parts) {
    const QString part = QString::fromUtf8(p.name) + u' ' + thousands(p.count) + QStringLiteral(" 行");
    text += QStringLiteral("<span style=\"background-color:%1\">&nbsp;%2&nbsp;</span>&nbsp;&nbsp;")
                .arg(BatchTableModel::background(p.row).name(), part.toHtmlEscaped());
    spoken += part + QStringLiteral("、");
  }
  LblCounts->setText(text);
  LblCounts->setAccessibleName(QStringLiteral("件数: ") + spoken.chopped(1));
}

void BatchWindow::enableControls() {
  const bool running = isRunning();
  const bool ready = !running && table_.input() && table_.rowCount() > 0 && table_.complete();
  BtnPaste->setEnabled(true);
  BtnOpen->setEnabled(true);
  cmbColumn->setEnabled(!running && cmbColumn->count() > 0);
  chkHeader->setEnabled(!running && table_.input());
  BtnCancel->setEnabled(running);
  BtnCopy->setEnabled(ready);
  BtnSave->setEnabled(ready);
  cmbSaveForm->setEnabled(ready);
  // Pasted text has no file whose form could be kept.
  if (auto* model = qobject_cast<QStandardItemModel*>(cmbSaveForm->model())) {
    if (QStandardItem* item = model->item(0)) item->setEnabled(!pasted_);
  }
}

// ---- Candidates --------------------------------------------------------------------------

void BatchWindow::chooseFor(int row) {
  if (row < 0 || row >= table_.rowCount() || !resolve_) return;
  const BatchRow& r = table_.row(row);
  if (r.kind == BatchRowKind::Faulty) {
    boxes_.ok(table_.input()->faultText(row));
    return;
  }
  if (r.kind != BatchRowKind::Converted) return;
  const QString text = table_.input()->cell(row, table_.column());
  AddressAnswer answer = resolve_(text);
  if (answer.candidates.empty()) {
    boxes_.ok(QStringLiteral("%1 行目「%2」には候補がありません。").arg(row + 1).arg(text));
    return;
  }
  if (candidates_) candidates_->close();
  candidates_ = new CandidateDialog(this, row, text, std::move(answer.candidates));
  connect(candidates_, &CandidateDialog::chosen, this, [this, dialog = candidates_.data()](int at) {
    const int row = dialog->row();
    if (row >= table_.rowCount() || table_.row(row).kind != BatchRowKind::Converted) return;
    table_.choose(row, dialog->candidates()[std::size_t(at)]);
    model_->tableRowsChanged(row, row);
    showCounts();
  });
  candidates_->open();
}

CandidateDialog* BatchWindow::candidateDialog() const { return candidates_.data(); }

// ---- Output ------------------------------------------------------------------------------

void BatchWindow::BtnCopy_Click() {
  if (!table_.complete() || !table_.input()) return;
  if (std::optional<QString> failed = clipboard_.setText(table_.tabSeparated(chosenFields()))) {
    boxes_.ok(QStringLiteral("クリップボードにコピーできませんでした。") + kCr + *failed);
    return;
  }
  LblStatus->setText(QStringLiteral("%1 行をクリップボードにコピーしました。").arg(thousands(table_.rowCount())));
}

void BatchWindow::BtnSave_Click() {
  if (!table_.complete() || !table_.input()) return;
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
  const QByteArray bytes = table_.saved(chosenFields(), form, &substituted);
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
