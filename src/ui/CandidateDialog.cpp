// Layout and choice of the candidate dialog.
#include "ui/CandidateDialog.h"

#include "ui/Fonts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace telmaro {

CandidateDialog::CandidateDialog(QWidget* owner, int row, const QString& text, std::vector<AddressCandidate> candidates)
    : QDialog(owner),
      LblText(new QLabel(this)),
      ListCandidates(new QTableWidget(this)),
      BtnChoose(new QPushButton(QStringLiteral("選択"), this)),
      BtnCancel(new QPushButton(QStringLiteral("キャンセル"), this)),
      row_(row),
      candidates_(std::move(candidates)) {
  setObjectName(QStringLiteral("frm_候補"));
  setWindowTitle(QStringLiteral("TELMARO 一括変換 候補の選択"));
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(gothicFont(9));
  resize(760, 320);

  LblText->setObjectName(QStringLiteral("LblText"));
  LblText->setTextFormat(Qt::PlainText);
  LblText->setText(QStringLiteral("%1 行目「%2」の候補から、正しいものを選んでください。").arg(row + 1).arg(text));
  LblText->setWordWrap(true);

  const QStringList headers = {QStringLiteral("郵便番号"), QStringLiteral("都道府県名"), QStringLiteral("市区町村名"),
                               QStringLiteral("町域名"), QStringLiteral("注記"), QStringLiteral("事業所名")};
  ListCandidates->setObjectName(QStringLiteral("ListCandidates"));
  ListCandidates->setAccessibleName(QStringLiteral("候補の一覧"));
  ListCandidates->setColumnCount(int(headers.size()));
  ListCandidates->setHorizontalHeaderLabels(headers);
  ListCandidates->setRowCount(int(candidates_.size()));
  ListCandidates->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListCandidates->setSelectionMode(QAbstractItemView::SingleSelection);
  ListCandidates->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the list for the buttons; the arrow keys move within it.
  ListCandidates->setTabKeyNavigation(false);
  ListCandidates->verticalHeader()->hide();
  ListCandidates->horizontalHeader()->setStretchLastSection(true);
  for (int i = 0; i < int(candidates_.size()); ++i) {
    const AddressCandidate& c = candidates_[std::size_t(i)];
    const QString code = c.code.size() == 7 ? c.code.left(3) + u'-' + c.code.mid(3) : c.code;
    const QStringList cells = {code, c.prefecture, c.city, c.town, c.note, c.business};
    for (int k = 0; k < int(cells.size()); ++k) ListCandidates->setItem(i, k, new QTableWidgetItem(cells[k]));
  }
  ListCandidates->resizeColumnsToContents();
  if (!candidates_.empty()) ListCandidates->selectRow(0);

  BtnChoose->setObjectName(QStringLiteral("BtnChoose"));
  BtnChoose->setDefault(true);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnChoose);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LblText);
  layout->addWidget(ListCandidates);
  layout->addLayout(buttons);

  connect(BtnChoose, &QPushButton::clicked, this, &CandidateDialog::choose);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ListCandidates, &QTableWidget::cellDoubleClicked, this, [this](int, int) { choose(); });
  ListCandidates->setFocus();
}

void CandidateDialog::choose() {
  const int at = ListCandidates->currentRow();
  if (at < 0 || at >= int(candidates_.size())) return;
  emit chosen(at);
  accept();
}

}  // namespace telmaro
