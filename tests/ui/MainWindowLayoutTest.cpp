// The main window as it is built: every control's place, size and caption, its fonts and
// colours, the start-up state and the keyboard focus order.
#include "UiTestSupport.h"

#include "ui/ClipField.h"
#include "ui/ResultListView.h"
#include "ui/StackedLabel.h"
#include "ui/Decorations.h"
#include "ui/Twips.h"
#include "ui/WrapButton.h"

#include <QComboBox>
#include <QGroupBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace telmaro;

class MainWindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { test::installJapaneseFonts(); }
  void init() { main_ = std::make_unique<test::LoadedMain>(); }
  void cleanup() { main_.reset(); }

  void controls_data();
  void controls();
  void clientArea();
  void fontsAndColours();
  void stateAtStart();
  void narrowCaptions();
  void focusOrder();
  void dropDownsOpenWideEnoughForTheirEntries();

 private:
  frm_main& window() { return *main_->window; }
  std::unique_ptr<test::LoadedMain> main_;
};

void MainWindowLayoutTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("twips");  // left, top, width, height in twips, relative to the parent
  QTest::addColumn<QString>("caption");

  const auto row = [](const char* name, int l, int t, int w, int h, const QString& caption) {
    QTest::newRow(name) << QString::fromUtf8(name) << QRect(l, t, w, h) << caption;
  };
  row("Shape1", 75, 120, 6900, 1095, {});
  row("Label6", 150, 120, 3855, 225, u"④町域名(ローマ字入力)または郵便番号で検索"_qs);
  row("LblWait", 150, 330, 3765, 375, u"しばらくお待ちください。"_qs);
  row("LblKN", 150, 450, 4455, 285, u""_qs);
  row("TxtSRCH", 150, 780, 3765, 345, u""_qs);
  row("BtnSERCH", 4080, 360, 885, 795, u"⑤検索"_qs);
  row("Label7", 5040, 150, 1125, 255, u"⑥検索条件"_qs);
  row("Frame1", 5040, 360, 1695, 795, {});
  row("optSR0", 120, 120, 1395, 195, u"完全一致"_qs);
  row("optSR1", 120, 330, 1395, 195, u"先頭部分一致"_qs);
  row("optSR2", 120, 540, 1395, 195, u"部分一致"_qs);
  row("Shape2", 7500, 60, 4125, 285, {});
  row("Label1", 7620, 90, 3885, 315, u"TELMARO    (Ver "_qs + QString::number(TELMARO_VERSION_MAJOR) +
      u'.' + QString::number(TELMARO_VERSION_MINOR) + u'.' + QString::number(TELMARO_VERSION_PATCH) + u')');
  row("Shape3", 7080, 360, 4575, 855, {});
  row("Label9", 7245, 405, 195, 735, u"任意指定"_qs);
  row("Line1", 7545, 390, 30, 780, {});  // the line from 7560,390 to 7560,1170, 2 pixels wide
  row("Label4", 7680, 540, 945, 225, u"①都道府県"_qs);
  row("cmbKEN", 8790, 480, 1875, 300, {});
  row("Label5", 7680, 840, 795, 225, u"②市町村"_qs);
  row("cmbCITY", 8430, 810, 2235, 300, {});
  row("BtnCITY", 10680, 465, 900, 630, u"③市町村   で検索"_qs);
  row("ListView1", 60, 1275, 11595, 2340, {});
  row("Label8", 240, 3690, 10725, 225,
      u"上の　一覧の行をクリックすると 下に郵便番号、住所が表示されます。"_qs);
  row("Label2", 240, 3930, 11445, 195,
      u"下の　表示部分をクリックすると クリップボードにコピー（Ctrl+C)されます。その後必要なところにペースト（Ctrl+V) してください。"_qs);
  row("Label3", 120, 5280, 1515, 195, u"市町村コード"_qs);
  row("Btn説明", 10680, 4200, 975, 495, u"説明"_qs);
  row("BtnEND", 10680, 4800, 975, 975, u"終了"_qs);
  row("Txtclip0", 120, 4140, 1515, 270, u""_qs);
  row("Txtclip1", 120, 4410, 1515, 270, u""_qs);
  row("Txtclip2", 120, 4680, 1515, 270, u""_qs);
  row("Txtclip3", 120, 4950, 1515, 270, u""_qs);
  row("Txtclip4", 1680, 4170, 1005, 270, u""_qs);
  row("Txtclip5", 2760, 4140, 7875, 270, u""_qs);
  row("Txtclip6", 2760, 4410, 7875, 270, u""_qs);
  row("Txtclip7", 120, 5460, 1515, 270, u""_qs);
  row("Txtclip8", 1680, 4950, 1005, 270, u""_qs);
  row("Txtclip9", 2760, 4950, 7875, 270, u""_qs);
  row("Txtclip10", 2760, 5220, 7875, 270, u""_qs);
  row("Txtclip11", 2760, 4680, 7875, 270, u""_qs);
  row("Txtclip12", 2760, 5490, 7875, 270, u""_qs);
}

void MainWindowLayoutTest::controls() {
  QFETCH(QString, name);
  QFETCH(QRect, twips);
  QFETCH(QString, caption);

  QWidget* control = window().findChild<QWidget*>(name);
  QVERIFY2(control, qPrintable(name));
  const QRect expected(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15);
  QCOMPARE(control->geometry(), expected);
  if (!caption.isNull()) QCOMPARE(control->property("text").toString(), caption);
}

void MainWindowLayoutTest::clientArea() {
  QCOMPARE(window().size(), QSize(782, 390));
  QCOMPARE(window().windowTitle(), u"TELMARO"_qs);
  QCOMPARE(window().palette().color(QPalette::Window), QColor(QRgb(0xFFFFFF)));
  QVERIFY(window().autoFillBackground());
  // Resizing moves nothing.
  window().resize(1000, 600);
  QCOMPARE(window().BtnEND->geometry(), twipRect(10680, 4800, 975, 975));
  QCOMPARE(window().ListView1->geometry(), twipRect(60, 1275, 11595, 2340));
}

void MainWindowLayoutTest::fontsAndColours() {
  struct FontCase {
    QWidget* control;
    const char* family;
    qreal points;
  };
  frm_main& w = window();
  const FontCase fonts[] = {
      {w.Label6, "IPAGothic", 9},     {w.LblWait, "IPAGothic", 15.75}, {w.LblKN, "IPAPGothic", 9.75},
      {w.TxtSRCH, "IPAGothic", 9},    {w.Label1, "IPAGothic", 11.25},  {w.Label9, "IPAGothic", 9},
      {w.BtnCITY, "IPAGothic", 9},    {w.Txtclip[5], "IPAGothic", 9},  {w.ListView1, "IPAGothic", 9},
      {w.optSR[1], "IPAGothic", 9},
  };
  for (const FontCase& c : fonts) {
    const QString what = c.control->objectName();
    QVERIFY2(QFontInfo(c.control->font()).family() == QLatin1String(c.family), qPrintable(what));
    QVERIFY2(c.control->font().pointSizeF() == c.points, qPrintable(what));
  }

  struct ColourCase {
    QWidget* control;
    QPalette::ColorRole role;
    QColor colour;
  };
  const ColourCase colours[] = {
      {w.Label1, QPalette::WindowText, QColor(QRgb(0x0000FF))}, {w.Label9, QPalette::WindowText, QColor(QRgb(0x0000FF))},
      {w.LblWait, QPalette::Window, QColor(QRgb(0x404040))},    {w.LblWait, QPalette::WindowText, QColor(QRgb(0xFFFFFF))},
      {w.Label6, QPalette::Window, QColor(QRgb(0xFFFFFF))},     {w.Label8, QPalette::Window, QColor(QRgb(0xFFFFFF))},
      {w.Label2, QPalette::Window, QColor(QRgb(0xFFFFFF))},     {w.Frame1, QPalette::Window, QColor(QRgb(0xFFFFFF))},
  };
  for (const ColourCase& c : colours) {
    QVERIFY2(c.control->palette().color(c.role) == c.colour, qPrintable(c.control->objectName()));
  }
  for (QLabel* opaque : {w.Label6, w.LblWait, w.Label8, w.Label2, w.Label3}) {
    QVERIFY2(opaque->autoFillBackground(), qPrintable(opaque->objectName()));
  }
  const std::initializer_list<QLabel*> transparent = {w.LblKN, w.Label7, w.Label1,
                                                      w.Label9, w.Label4, w.Label5};
  for (QLabel* clear : transparent) {
    QVERIFY2(!clear->autoFillBackground(), qPrintable(clear->objectName()));
  }
  QCOMPARE(w.Shape1->fillColor(), QColor(QRgb(0xC0FFFF)));
  QCOMPARE(w.Shape1->borderColor(), QColor(QRgb(0xFFFFFF)));
  QCOMPARE(w.Shape2->fillColor(), QColor(QRgb(0xFFE0C0)));
  QCOMPARE(w.Shape3->fillColor(), QColor(QRgb(0xFFFFC0)));
  QCOMPARE(w.Shape3->borderColor(), QColor(QRgb(0xC0FFFF)));
  QCOMPARE(w.Line1->fillColor(), QColor(QRgb(0xC0FFFF)));
  for (ClipField* field : w.Txtclip) {
    QVERIFY(field->isReadOnly());
    QCOMPARE(field->palette().color(QPalette::Base), QColor(QRgb(0xE0E0E0)));
    QCOMPARE(field->palette().color(QPalette::Text), QColor(QRgb(0x000000)));
  }
}

void MainWindowLayoutTest::stateAtStart() {
  frm_main& w = window();
  QVERIFY(!w.TxtSRCH->testAttribute(Qt::WA_InputMethodEnabled));
  QVERIFY(w.TxtSRCH->inputMethodHints() & Qt::ImhLatinOnly);
  QVERIFY(w.LblWait->isHidden());
  QVERIFY(!w.optSR[0]->isChecked());
  QVERIFY(w.optSR[1]->isChecked());
  QVERIFY(!w.optSR[2]->isChecked());
  QVERIFY(!w.Timer1->isActive());
  QCOMPARE(w.findChild<QTimer*>(u"Timer1"_qs), w.Timer1);
  QVERIFY(w.cmbKEN->isEditable());
  QVERIFY(w.cmbCITY->isEditable());
}

void MainWindowLayoutTest::narrowCaptions() {
  // "③市町村   で検索" breaks at its blanks onto two lines.
  QCOMPARE(window().BtnCITY->captionLines(), (QStringList{u"③市町村"_qs, u"で検索"_qs}));
  // "任意指定" in a label one character wide: four characters one above the other, the last
  // one's descent still inside the label.
  StackedLabel* label = window().Label9;
  const QFontMetrics metrics(label->font());
  QCOMPARE(label->linePitch(), QFontInfo(label->font()).pixelSize());
  QVERIFY(3 * label->linePitch() + metrics.height() <= label->height());
  QVERIFY(metrics.horizontalAdvance(u"任"_qs) <= label->width());
}

void MainWindowLayoutTest::focusOrder() {
  const QStringList expected = {
      u"TxtSRCH"_qs,   u"BtnSERCH"_qs,  u"Txtclip0"_qs,  u"Txtclip1"_qs, u"Txtclip2"_qs,
      u"Txtclip3"_qs,  u"Txtclip7"_qs,  u"Txtclip4"_qs,  u"Txtclip8"_qs, u"Txtclip5"_qs,
      u"Txtclip6"_qs,  u"Txtclip11"_qs, u"Txtclip9"_qs,  u"Txtclip10"_qs, u"Txtclip12"_qs,
      u"BtnEND"_qs,    u"optSR0"_qs,    u"optSR1"_qs,    u"optSR2"_qs,   u"cmbKEN"_qs,
      u"cmbCITY"_qs,   u"BtnCITY"_qs,   u"Btn説明"_qs,   u"ListView1"_qs};
  QStringList chain;
  QWidget* w = window().TxtSRCH;
  do {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window()) && !w->focusProxy()) {
      chain << w->objectName();
    }
    w = w->nextInFocusChain();
  } while (w != window().TxtSRCH);
  QCOMPARE(chain, expected);
}

// A pick list opens wider than its box, wide enough for the city list's placeholder and long
// city names, each shown from its first character to its last.
void MainWindowLayoutTest::dropDownsOpenWideEnoughForTheirEntries() {
  frm_main& w = *main_->window;
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  const QString longest = u"市町村を選択してください"_qs;
  w.cmbCITY->addItem(longest);
  w.cmbCITY->addItem(u"東村山郡山辺町大字大寺"_qs);
  for (QComboBox* box : {w.cmbKEN, w.cmbCITY}) {
    box->showPopup();
    QWidget* popup = box->view()->window();
    QTRY_VERIFY(popup->isVisible());
    QVERIFY2(box->view()->width() >= box->fontMetrics().horizontalAdvance(longest), qPrintable(box->objectName()));
    QVERIFY2(popup->width() > box->width(), qPrintable(box->objectName()));
    QCOMPARE(box->view()->textElideMode(), Qt::ElideNone);
    box->hidePopup();
  }
}

QTEST_MAIN(MainWindowLayoutTest)
#include "MainWindowLayoutTest.moc"
