// Layout and load of the help window.
#include "ui/HelpWindow.h"

#include "platform/Clipboard.h"
#include "platform/MessageBoxes.h"
#include "ui/Fonts.h"
#include "ui/HelpText.h"
#include "ui/OpenWindows.h"
#include "ui/QtClipboard.h"
#include "ui/Twips.h"

#include <QFont>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace telmaro {

frm_説明1::frm_説明1(OpenWindows& windows, std::function<void()> refresh, std::function<void()> batch)
    : QWidget(nullptr),
      List1(new QListWidget(this)),
      BtnEND(new QPushButton(QStringLiteral("閉じる"), this)),
      systemClipboard_(std::make_unique<QtClipboard>()),
      clipboard_(systemClipboard_.get()) {
  setObjectName(QStringLiteral("frm_説明1"));
  setWindowTitle(QStringLiteral("TELMARO 説明"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(px(8565), px(3735));

  setFont(gothicFont(9));

  List1->setObjectName(QStringLiteral("List1"));
  List1->setAccessibleName(QStringLiteral("TELMARO の説明"));
  List1->setGeometry(twipRect(60, 360, 8445, 3300));
  List1->setUniformItemSizes(true);
  List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  List1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Lines are selected to be copied: Ctrl+A selects them all, Shift and Ctrl with a click a few.
  List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  List1->installEventFilter(this);

  BtnEND->setObjectName(QStringLiteral("BtnEND"));
  BtnEND->setGeometry(twipRect(7440, 30, 1035, 315));
  BtnEND->setAutoDefault(false);
  connect(BtnEND, &QPushButton::clicked, this, &QWidget::close);

  setTabOrder(BtnEND, List1);
  if (refresh) {
    // In the free band left of 閉じる, last in the focus order.
    BtnRefresh = new QPushButton(QStringLiteral("郵便番号データを更新"), this);
    BtnRefresh->setObjectName(QStringLiteral("BtnRefresh"));
    BtnRefresh->setGeometry(twipRect(60, 30, 2400, 315));
    BtnRefresh->setAutoDefault(false);
    connect(BtnRefresh, &QPushButton::clicked, this, std::move(refresh));
    setTabOrder(List1, BtnRefresh);
  }
  if (batch) {
    // Beside it, before 閉じる.
    BtnBatch = new QPushButton(QStringLiteral("一括変換"), this);
    BtnBatch->setObjectName(QStringLiteral("BtnBatch"));
    BtnBatch->setGeometry(twipRect(2520, 30, 1200, 315));
    BtnBatch->setAutoDefault(false);
    connect(BtnBatch, &QPushButton::clicked, this, std::move(batch));
    setTabOrder(BtnRefresh ? static_cast<QWidget*>(BtnRefresh) : List1, BtnBatch);
  }
  BtnEND->setFocus();

  windows.opened(this);
  Form_Load();
}

frm_説明1::~frm_説明1() = default;

void frm_説明1::setCopyServices(Clipboard& clipboard, MessageBoxes& boxes) {
  clipboard_ = &clipboard;
  boxes_ = &boxes;
}

bool frm_説明1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == List1 && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    copySelected();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void frm_説明1::copySelected() {
  QList<QListWidgetItem*> selected = List1->selectedItems();
  if (selected.isEmpty()) return;
  std::sort(selected.begin(), selected.end(),
            [this](QListWidgetItem* a, QListWidgetItem* b) { return List1->row(a) < List1->row(b); });
  QStringList lines;
  for (QListWidgetItem* item : selected) lines << item->text();
  if (std::optional<QString> failed = clipboard_->setText(lines.join(u'\n'))) {
    if (boxes_) boxes_->ok(QStringLiteral("クリップボードにコピーできませんでした。") + u'\r' + *failed);
  }
}

void frm_説明1::Form_Load() {
  for (QStringView line : helpLines()) List1->addItem(line.toString());
  for (QStringView line : guideLines()) List1->addItem(line.toString());
}

}  // namespace telmaro
