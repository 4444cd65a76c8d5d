// The main window's controls as a screen reader names them: each by what it means, taken from
// the caption that labels it where there is one, with a description where the name alone does
// not say what the control does. The detail fields are named by frm_main_copy.cpp.
#include "ui/frm_main.h"

#include "ui/ClipField.h"
#include "ui/ResultListView.h"
#include "ui/StackedLabel.h"
#include "ui/WrapButton.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace telmaro {
namespace {

// A control named by the label beside it; an editable box's own text field by the same name.
void nameBy(QLabel* label, QWidget* control, const QString& name) {
  label->setBuddy(control);
  control->setAccessibleName(name);
  if (auto* box = qobject_cast<QComboBox*>(control); box && box->lineEdit()) box->lineEdit()->setAccessibleName(name);
}

}  // namespace

void frm_main::setUpAccessibility() {
  nameBy(Label6, TxtSRCH, Label6->text());
  TxtSRCH->setAccessibleDescription(
      QStringLiteral("ローマ字、かな、郵便番号、漢字の町域名や住所を入力し、Enterか⑤検索で検索します"));
  LblKN->setAccessibleDescription(QStringLiteral("検索するキー"));
  BtnSERCH->setAccessibleDescription(QStringLiteral("④に入力したもので検索します"));
  BtnStop->setAccessibleName(QStringLiteral("検索を中止"));
  nameBy(Label7, Frame1, Label7->text());
  // The refresh is on its context menu: said to the pointer as well.
  Label1->setAccessibleDescription(QStringLiteral("右クリックで郵便番号データを更新できます"));
  Label1->setToolTip(Label1->accessibleDescription());
  Label9->setAccessibleDescription(QStringLiteral("①②③の指定は任意です"));
  nameBy(Label4, cmbKEN, Label4->text());
  nameBy(Label5, cmbCITY, Label5->text());
  // ③'s caption breaks its line at its blanks; its name has none.
  BtnCITY->setAccessibleName(QString(BtnCITY->text()).remove(u' '));
  ListView1->setAccessibleName(QStringLiteral("検索結果一覧"));
  LblCount->setAccessibleDescription(QStringLiteral("検索結果の件数"));
  for (ClipField* field : Txtclip) {
    field->setAccessibleDescription(QStringLiteral(
        "クリック、Space、Enter、Ctrl+Cでコピーします。メニューキーかShift+F10でほかの形式をコピーできます"));
  }
  Btn説明->setAccessibleDescription(QStringLiteral("説明の画面を開きます"));
  BtnEND->setAccessibleDescription(QStringLiteral("TELMAROを終了します"));
}

}  // namespace telmaro
