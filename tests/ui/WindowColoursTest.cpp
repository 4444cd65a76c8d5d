// The main window's texts under the system's light colours and under a dark palette such as a
// dark desktop gives: every text the window shows, rendered, stands out from what lies beneath
// it, so no system palette can make one vanish; the controls that paint their own background
// follow the system's colours.
#include "ColourSupport.h"
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "ui/ClipField.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"
#include "ui/StackedLabel.h"
#include "ui/WrapButton.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

#include <map>

using namespace telmaro;

using test::contrast;
using test::darkPalette;
using test::legibility;
using test::Legibility;
using test::luminance;

class WindowColoursTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::installJapaneseFonts();
    QApplication::setQuitOnLastWindowClosed(false);
    systemPalette_ = QApplication::palette();
    test::makeDatabase(dir_.file(u"TELMARO.MDB"_qs), test::smallPostalData());
  }
  void cleanup() { QApplication::setPalette(systemPalette_); }

  void everyTextStandsOut_data();
  void everyTextStandsOut();

 private:
  QPalette systemPalette_;
  test::TempDir dir_;
};

void WindowColoursTest::everyTextStandsOut_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("system palette") << false;
  QTest::newRow("dark palette") << true;
}

void WindowColoursTest::everyTextStandsOut() {
  QFETCH(bool, dark);
  if (dark) QApplication::setPalette(darkPalette());
  const QPalette system = QApplication::palette();

  test::RecordingBoxes boxes;
  SettingsState settings;
  settings.gMDBpath = dir_.path() + u'/';
  settings.gMDBnme = u"TELMARO.MDB"_qs;
  RomaTable roma;
  F_setROMA(roma, boxes);
  frm_main w(boxes, settings, roma, [] { return false; });
  QVERIFY(w.Form_Load());
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));

  // A search that finds the town row 新宿, and the row picked.
  w.TxtSRCH->setFocus();
  QTest::keyClicks(w.TxtSRCH, u"shinjuku"_qs);
  QTest::keyClick(w.TxtSRCH, Qt::Key_Return);
  QCOMPARE(w.LblKN->text(), u"ｼﾝｼﾞｭｸ"_qs);
  QCOMPARE(w.ListView1->rows().rowCount(), 1);
  w.ListView1_ItemClick(w.ListView1->rows().rowAt(0));
  QVERIFY(boxes.shown.isEmpty());

  // The part of the window where control draws its text: a label's text as it is aligned in
  // it, an option's caption beside its circle, a box's inside within its frame, a button whole.
  const auto textArea = [&](QWidget* control) -> QRect {
    QRect r = control->rect();
    if (auto* option = qobject_cast<QRadioButton*>(control)) {
      QStyleOptionButton o;
      o.initFrom(option);
      o.text = option->text();
      r = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, option);
    } else if (qobject_cast<QLineEdit*>(control)) {
      r = control->rect().adjusted(3, 3, -3, -3);
    } else if (auto* label = qobject_cast<QLabel*>(control); label && control != w.Label9) {
      r = label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(), int(label->alignment()), true,
                                       label->text()) & label->rect();
    }
    return QRect(control->mapTo(&w, r.topLeft()), r.size());
  };
  QStringList faint;
  const auto check = [&](const std::vector<QWidget*>& controls) {
    const qreal ratio = w.devicePixelRatioF();
    const QImage shot = w.grab().toImage();
    for (QWidget* control : controls) {
      const QRect area = textArea(control);
      const QRect pixels((QPointF(area.topLeft()) * ratio).toPoint(), (QSizeF(area.size()) * ratio).toSize());
      const Legibility l = legibility(shot.copy(pixels));
      if (l.best < 4.5 || l.inked < 10) {
        faint << control->objectName() + QStringLiteral(": best contrast %1, %2 pixels inked on #%3")
                                             .arg(l.best, 0, 'f', 2)
                                             .arg(l.inked)
                                             .arg(l.ground & 0xFFFFFF, 6, 16, QChar(u'0'));
      }
    }
  };

  std::vector<QWidget*> texts = {w.Label6, w.LblKN, w.TxtSRCH, w.BtnSERCH, w.Label7, w.Label1,
                                 w.Label9, w.Label4, w.Label5, w.BtnCITY, w.Label8, w.Label2,
                                 w.Label3, w.Btn説明, w.BtnEND};
  for (QRadioButton* option : w.optSR) texts.push_back(option);
  for (ClipField* field : w.Txtclip) texts.push_back(field);
  QVERIFY(!w.Txtclip[8]->text().isEmpty());
  check(texts);
  // The options' circles read as they do on a light desktop: the chosen one holds a dark dot, the
  // others are light inside, as the white frame they stand on.
  {
    const qreal ratio = w.devicePixelRatioF();
    const QImage shot = w.grab().toImage();
    for (QRadioButton* option : w.optSR) {
      QStyleOptionButton o;
      o.initFrom(option);
      const QRect circle = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &o, option);
      const QPoint centre = (QPointF(option->mapTo(&w, circle.center())) * ratio).toPoint();
      const double inside = luminance(shot.pixel(centre));
      QVERIFY2(option->isChecked() ? inside < 0.4 : inside > 0.7,
               qPrintable(option->objectName() + QStringLiteral(": luminance %1 inside").arg(inside)));
    }
  }
  // The wait label covers the kana label while it is up.
  w.LblWait->show();
  check({w.LblWait});
  QVERIFY2(faint.isEmpty(), qPrintable(faint.join(u'\n')));

  // The controls that paint their own ground keep the system's colours.
  QCOMPARE(w.TxtSRCH->palette().color(QPalette::Base), system.color(QPalette::Base));
  QCOMPARE(w.TxtSRCH->palette().color(QPalette::Text), system.color(QPalette::Text));
  QCOMPARE(w.BtnSERCH->palette().color(QPalette::Button), system.color(QPalette::Button));
  QCOMPARE(w.ListView1->palette().color(QPalette::Base), system.color(QPalette::Base));
  QCOMPARE(w.cmbKEN->palette().color(QPalette::Base), system.color(QPalette::Base));
}

QTEST_MAIN(WindowColoursTest)
#include "WindowColoursTest.moc"
