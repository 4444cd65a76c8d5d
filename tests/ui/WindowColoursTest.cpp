// The main window's texts under the system's light colours and under a dark palette such as a
// dark desktop gives: every text the window shows, rendered, stands out from what lies beneath
// it, so no system palette can make one vanish; the controls that paint their own background
// follow the system's colours.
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

namespace {

// A dark palette of the kind dark desktop themes set: light text on dark grounds in every role.
QPalette darkPalette() {
  QPalette p;
  const QColor light(0xF0, 0xF0, 0xF0);
  p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  p.setColor(QPalette::WindowText, light);
  p.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
  p.setColor(QPalette::AlternateBase, QColor(0x2C, 0x2C, 0x2C));
  p.setColor(QPalette::Text, light);
  p.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
  p.setColor(QPalette::ButtonText, light);
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Light, QColor(0x55, 0x55, 0x55));
  p.setColor(QPalette::Midlight, QColor(0x48, 0x48, 0x48));
  p.setColor(QPalette::Mid, QColor(0x2B, 0x2B, 0x2B));
  p.setColor(QPalette::Dark, QColor(0x1E, 0x1E, 0x1E));
  p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
  p.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(0x23, 0x23, 0x23));
  p.setColor(QPalette::ToolTipText, light);
  p.setColor(QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  return p;
}

// The relative luminance of a colour and the contrast ratio of two, as WCAG defines them.
double luminance(QRgb rgb) {
  const auto channel = [](int c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How the text in a part of the window stands out: its ground is the part's commonest colour,
// its ink the pixels that differ from it.
struct Legibility {
  double best = 1;  // the highest contrast of any pixel with the ground
  int inked = 0;    // pixels of at least 3:1 against the ground
  QRgb ground = 0;
};

Legibility legibility(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  }
  Legibility l;
  int most = 0;
  for (const auto& [rgb, n] : counts) {
    if (n > most) most = n, l.ground = rgb;
  }
  for (const auto& [rgb, n] : counts) {
    const double c = contrast(rgb, l.ground);
    l.best = std::max(l.best, c);
    if (c >= 3) l.inked += n;
  }
  return l;
}

}  // namespace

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
