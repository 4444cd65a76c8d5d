// The batch window's controls, their captions and names, and their places.
#include "ui/BatchWindow.h"

#include "ui/BatchTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace telmaro {

void BatchWindow::buildControls() {
  // Each control is named by the caption it shows; a button's tooltip says more.
  auto button = [this](const char* name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromUtf8(name));
    b->setToolTip(tip);
    b->setAccessibleDescription(tip);
    b->setAutoDefault(false);
    return b;
  };
  auto label = [this](const char* name, const QString& caption) {
    auto* l = new QLabel(caption, this);
    l->setObjectName(QString::fromUtf8(name));
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  BtnPaste = button("BtnPaste", QStringLiteral("貼り付け (Ctrl+V)"),
                    QStringLiteral("表計算ソフトでコピーした一覧を貼り付け"));
  BtnOpen = button("BtnOpen", QStringLiteral("ファイルを開く..."), QStringLiteral("CSV または TSV のファイルを開く"));
  LblSource = label("LblSource", QStringLiteral("一覧を貼り付けるか、CSV ファイルを開くか、この画面に落としてください。"));

  LblColumn = label("LblColumn", QStringLiteral("住所・郵便番号の列"));
  cmbColumn = new QComboBox(this);
  cmbColumn->setObjectName(QStringLiteral("cmbColumn"));
  cmbColumn->setAccessibleName(LblColumn->text());
  cmbColumn->setMinimumContentsLength(24);
  LblColumn->setBuddy(cmbColumn);
  LblNameColumn = label("LblNameColumn", QStringLiteral("名称列"));
  cmbNameColumn = new QComboBox(this);
  cmbNameColumn->setObjectName(QStringLiteral("cmbNameColumn"));
  cmbNameColumn->setAccessibleName(LblNameColumn->text());
  const QString nameTip =
      QStringLiteral("施設名・会社名などの列。住所にある事業所と名称が合えば、その事業所の郵便番号に決めます");
  cmbNameColumn->setToolTip(nameTip);
  cmbNameColumn->setAccessibleDescription(nameTip);
  cmbNameColumn->setMinimumContentsLength(16);
  LblNameColumn->setBuddy(cmbNameColumn);
  chkHeader = new QCheckBox(QStringLiteral("1行目は見出し"), this);
  chkHeader->setObjectName(QStringLiteral("chkHeader"));

  LblFields = label("LblFields", QStringLiteral("追加する項目"));
  const std::vector<BatchField> defaults = defaultBatchFields();
  for (std::size_t i = 0; i < batchFieldNames().size(); ++i) {
    const BatchField field = batchFieldNames()[i].field;
    auto* box = new QCheckBox(batchFieldHeader(field), this);
    box->setObjectName(QStringLiteral("chkField_") + batchFieldOption(field));
    box->setAccessibleName(LblFields->text() + QStringLiteral(": ") + batchFieldHeader(field));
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
  // Tab leaves the list for the next control; the arrow keys move within it.
  ListBatch->setTabKeyNavigation(false);
  ListBatch->setWordWrap(false);
  ListBatch->verticalHeader()->hide();
  // Fixed row heights: the view then never measures the rows, however many there are.
  ListBatch->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ListBatch->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  ListBatch->horizontalHeader()->setDefaultSectionSize(140);
  ListBatch->installEventFilter(this);
  connect(ListBatch, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { chooseFor(model_->tableRow(index.row())); });

  LblCounts = label("LblCounts", QString());
  LblCounts->setTextFormat(Qt::RichText);
  LblCounts->setAccessibleName(QStringLiteral("件数"));
  chkNeedsLook = new QCheckBox(QStringLiteral("確認が必要な行だけ表示"), this);
  chkNeedsLook->setObjectName(QStringLiteral("chkNeedsLook"));
  connect(chkNeedsLook, &QCheckBox::toggled, this, [this](bool only) { model_->setNeedsLookOnly(only); });
  cmbReason = new QComboBox(this);
  cmbReason->setObjectName(QStringLiteral("cmbReason"));
  cmbReason->setAccessibleName(QStringLiteral("理由で絞り込み"));
  cmbReason->setToolTip(QStringLiteral("郵便番号を決めなかった理由などで 行を絞り込みます"));
  cmbReason->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cmbReason->addItem(QStringLiteral("すべての理由"));
  connect(cmbReason, &QComboBox::activated, this, [this](int index) {
    const QVariant reason = cmbReason->itemData(index);
    model_->setReasonFilter(reason.isValid() ? std::optional<AddressReason>(AddressReason(reason.toInt())) : std::nullopt);
  });

  PrgBatch = new QProgressBar(this);
  PrgBatch->setObjectName(QStringLiteral("PrgBatch"));
  PrgBatch->setAccessibleName(QStringLiteral("変換の進み具合"));
  PrgBatch->hide();
  BtnCancel = button("BtnCancel", QStringLiteral("中止"), QStringLiteral("変換を中止"));
  BtnCancel->hide();
  LblStatus = label("LblStatus", QString());

  BtnCopy = button("BtnCopy", QStringLiteral("結果をコピー"),
                   QStringLiteral("変換結果をすべてクリップボードにコピー（表計算ソフトに貼り付けられます）"));
  LblSaveForm = label("LblSaveForm", QStringLiteral("保存の形式"));
  cmbSaveForm = new QComboBox(this);
  cmbSaveForm->setObjectName(QStringLiteral("cmbSaveForm"));
  cmbSaveForm->setAccessibleName(LblSaveForm->text());
  cmbSaveForm->addItem(QStringLiteral("元のファイルと同じ形式"));
  cmbSaveForm->addItem(QStringLiteral("UTF-8 (BOM付き、表計算ソフト向け)"));
  LblSaveForm->setBuddy(cmbSaveForm);
  BtnSave = button("BtnSave", QStringLiteral("CSV で保存..."), QStringLiteral("変換結果を CSV ファイルに保存"));
  BtnEND = button("BtnEND", QStringLiteral("閉じる"), QStringLiteral("一括変換の画面を閉じる"));

  connect(BtnPaste, &QPushButton::clicked, this, &BatchWindow::BtnPaste_Click);
  connect(BtnOpen, &QPushButton::clicked, this, &BatchWindow::BtnOpen_Click);
  connect(BtnCopy, &QPushButton::clicked, this, &BatchWindow::BtnCopy_Click);
  connect(BtnSave, &QPushButton::clicked, this, &BatchWindow::BtnSave_Click);
  connect(BtnCancel, &QPushButton::clicked, this, &BatchWindow::BtnCancel_Click);
  connect(BtnEND, &QPushButton::clicked, this, &QWidget::close);
  connect(cmbColumn, &QComboBox::activated, this, [this](int) { columnOrHeaderChanged(); });
  connect(cmbNameColumn, &QComboBox::activated, this, [this](int) { columnOrHeaderChanged(); });
  connect(chkHeader, &QCheckBox::clicked, this, [this](bool) { columnOrHeaderChanged(); });
  auto* paste = new QShortcut(QKeySequence::Paste, this);
  connect(paste, &QShortcut::activated, this, &BatchWindow::BtnPaste_Click);
}

void BatchWindow::layOut() {
  auto* top = new QHBoxLayout;
  top->addWidget(BtnPaste);
  top->addWidget(BtnOpen);
  top->addWidget(LblSource, 1);
  auto* column = new QHBoxLayout;
  column->addWidget(LblColumn);
  column->addWidget(cmbColumn);
  column->addSpacing(12);
  column->addWidget(LblNameColumn);
  column->addWidget(cmbNameColumn);
  column->addSpacing(12);
  column->addWidget(chkHeader);
  column->addStretch();
  auto* fields = new QHBoxLayout;
  fields->addWidget(LblFields);
  for (QCheckBox* box : chkField) fields->addWidget(box);
  fields->addStretch();
  auto* counts = new QHBoxLayout;
  counts->addWidget(LblCounts, 1);
  counts->addWidget(chkNeedsLook);
  counts->addWidget(cmbReason);
  auto* progress = new QHBoxLayout;
  progress->addWidget(PrgBatch, 1);
  progress->addWidget(BtnCancel);
  progress->addWidget(LblStatus, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(BtnCopy);
  bottom->addSpacing(24);
  bottom->addWidget(LblSaveForm);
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

  // Tab goes through the window as it reads, from the top down and from the left.
  std::vector<QWidget*> chain = {BtnPaste, BtnOpen, cmbColumn, cmbNameColumn, chkHeader};
  chain.insert(chain.end(), chkField.begin(), chkField.end());
  for (QWidget* w : std::initializer_list<QWidget*>{ListBatch, chkNeedsLook, cmbReason, BtnCancel, BtnCopy, cmbSaveForm, BtnSave,
                                                    BtnEND}) {
    chain.push_back(w);
  }
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace telmaro
