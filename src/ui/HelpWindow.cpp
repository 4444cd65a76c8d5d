// Layout and load of the help window.
#include "ui/HelpWindow.h"

#include "ui/Fonts.h"
#include "ui/HelpText.h"
#include "ui/OpenWindows.h"
#include "ui/Twips.h"

#include <QFont>
#include <QListWidget>
#include <QPushButton>

namespace telmaro {

frm_説明1::frm_説明1(OpenWindows& windows, std::function<void()> refresh, std::function<void()> batch)
    : QWidget(nullptr),
      List1(new QListWidget(this)),
      BtnEND(new QPushButton(QStringLiteral("閉じる"), this)) {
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

void frm_説明1::Form_Load() {
  for (QStringView line : helpLines()) List1->addItem(line.toString());
  for (QStringView line : guideLines()) List1->addItem(line.toString());
}

}  // namespace telmaro
