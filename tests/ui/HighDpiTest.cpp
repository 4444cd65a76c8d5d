// The main window rendered at the scale factor the test runs under (QT_SCALE_FACTOR, run at 1,
// 1.25, 1.5 and 2): no caption, option circle or detail string is cut by the edge of its control,
// and a detail field's longest fixed form fits it whole, so that a click at its end does not
// scroll it.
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
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

#include <map>

using namespace telmaro;

namespace {

// The commonest colour of an image: a control's ground.
QRgb groundOf(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  QRgb ground = 0;
  int most = 0;
  for (const auto& [rgb, n] : counts) {
    if (n > most) most = n, ground = rgb;
  }
  return ground;
}

// The bounds of the pixels that differ clearly from the ground: a control's text and marks.
QRect inkOf(const QImage& image, QRgb ground) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int diff = std::max({std::abs(qRed(p) - qRed(ground)), std::abs(qGreen(p) - qGreen(ground)),
                                 std::abs(qBlue(p) - qBlue(ground))});
      if (diff >= 48) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// The size in device pixels of text's ink when nothing cuts it: drawn on its own, with room all
// round, in the same font, colours and pixel ratio.
QSize wholeInk(const QString& text, const QFont& font, qreal ratio, QRgb ground, const QColor& colour) {
  const QFontMetricsF metrics(font);
  QImage image((QSizeF(metrics.horizontalAdvance(text) + 40, metrics.height() + 40) * ratio).toSize(),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(ground);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QPointF(20, 20 + metrics.ascent()), text);
  painter.end();
  return inkOf(image, ground).size();
}

}  // namespace

class HighDpiTest : public QObject, test::MainWindowFixture<> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup() { window_.reset(); }

  void runsAtTheScaleAskedFor();
  void nothingIsCutByItsControl();
  void longestDetailFormsFitTheirFields();

 private:
  // The window's pixels of area (logical, in control's coordinates).
  QImage pixelsOf(QWidget* control, const QRect& area);

  test::TempDir dir_;
};

void HighDpiTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  F_setROMA(roma_, boxes_);
  // A business office of the longest prefecture name and a long kana, beside the fixture's rows.
  test::makeDatabase(dir_.file(u"TELMARO.MDB"_qs),
                     test::smallPostalData() +
                         u"INSERT INTO ZIPDATA VALUES (7,'9999999','神奈川県','新宿区','西新宿',13104,"
                         u"'ｶﾅｶﾞﾜｹﾝ','ｼﾝｼﾞｭｸｸ','ﾆｼｼﾝｼﾞｭｸ',NULL,NULL,NULL,NULL);"_qs);
  useDatabaseIn(dir_.path());
}

void HighDpiTest::init() {
  QVERIFY(showWindow());
}

QImage HighDpiTest::pixelsOf(QWidget* control, const QRect& area) {
  const qreal ratio = w().devicePixelRatioF();
  const QImage shot = w().grab().toImage();
  const QRect logical(control->mapTo(&w(), area.topLeft()), area.size());
  return shot.copy(QRect((QPointF(logical.topLeft()) * ratio).toPoint(), (QSizeF(logical.size()) * ratio).toSize()));
}

void HighDpiTest::runsAtTheScaleAskedFor() {
  const double asked = qEnvironmentVariable("QT_SCALE_FACTOR", u"1"_qs).toDouble();
  QCOMPARE(w().devicePixelRatioF(), asked);
  QCOMPARE(w().size(), QSize(782, 390));  // the layout in the same logical pixels at every scale
}

void HighDpiTest::nothingIsCutByItsControl() {
  // Every text and mark filled in: a search's key, its count, the wait label, a picked row.
  w().TxtSRCH->setFocus();
  QTest::keyClicks(w().TxtSRCH, u"nishishinjuku"_qs);
  QTest::keyClick(w().TxtSRCH, Qt::Key_Return);
  QCOMPARE(w().ListView1->rows().rowCount(), 1);
  w().ListView1_ItemClick(w().ListView1->rows().rowAt(0));
  QVERIFY(!w().LblCount->text().isEmpty());

  QStringList cut;
  const qreal ratio = w().devicePixelRatioF();
  // The text drawn in area of control (logical, in its coordinates) shows its whole ink there.
  const auto whole = [&](QWidget* control, const QString& text, const QRect& area, const QColor& colour) {
    const QImage pixels = pixelsOf(control, area);
    const QRgb ground = groundOf(pixels);
    const QSize shown = inkOf(pixels, ground).size();
    const QSize need = wholeInk(text, control->font(), ratio, ground, colour);
    if (shown.width() < need.width() - 1 || shown.height() < need.height() - 1) {
      cut << QStringLiteral("%1 \"%2\": %3x%4 of %5x%6 device pixels shown")
                 .arg(control->objectName(), text)
                 .arg(shown.width()).arg(shown.height()).arg(need.width()).arg(need.height());
    }
  };
  const auto textRect = [](QLabel* label) {
    return label->style()->itemTextRect(label->fontMetrics(), label->contentsRect(), int(label->alignment()),
                                        true, label->text()) & label->rect();
  };
  for (QLabel* label : {w().Label6, w().LblKN, w().Label7, w().Label1, w().Label4, w().Label5, w().LblCount,
                        w().Label8, w().Label2, w().Label3}) {
    whole(label, label->text(), textRect(label), label->palette().color(label->foregroundRole()));
  }
  for (ClipField* field : w().Txtclip) {
    whole(field, field->text(), field->rect().adjusted(1, 1, -1, -1), field->palette().color(QPalette::Text));
  }
  whole(w().TxtSRCH, w().TxtSRCH->text(), w().TxtSRCH->rect().adjusted(1, 1, -1, -1),
        w().TxtSRCH->palette().color(QPalette::Text));
  for (QPushButton* button : {w().BtnSERCH, w().Btn説明, w().BtnEND}) {
    whole(button, button->text(), button->rect(), button->palette().color(QPalette::ButtonText));
  }
  // ③'s two lines, each within the button's bevel.
  for (const QString& line : w().BtnCITY->captionLines()) {
    QVERIFY(w().BtnCITY->fontMetrics().horizontalAdvance(line) < w().BtnCITY->width() - 6);
  }
  for (QRadioButton* option : w().optSR) {
    QStyleOptionButton o;
    o.initFrom(option);
    o.text = option->text();
    const QRect caption = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, option);
    whole(option, option->text(), caption, option->palette().color(QPalette::WindowText));
    // The circle inside the button, and drawn whole: its ink clear of the button's top and bottom.
    const QRect circle = option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &o, option);
    const QImage pixels = pixelsOf(option, QRect(circle.x(), 0, circle.width(), option->height()));
    const QRect ink = inkOf(pixels, groundOf(pixels));
    if (!option->rect().contains(circle) || ink.top() == 0 || ink.bottom() == pixels.height() - 1) {
      cut << QStringLiteral("%1's circle: %2,%3 %4x%5 in %6 device pixels")
                 .arg(option->objectName()).arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                 .arg(pixels.height());
    }
  }
  w().LblWait->show();  // it covers the kana label while it is up
  whole(w().LblWait, w().LblWait->text(), textRect(w().LblWait), w().LblWait->palette().color(QPalette::WindowText));
  QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

void HighDpiTest::longestDetailFormsFitTheirFields() {
  // The fixed forms at their widest: the full-width code with its hyphen, the code, the longest
  // prefecture name, the business mark.
  const std::vector<std::pair<int, QString>> forms = {
      {0, u"1600022"_qs}, {1, u"160-0022"_qs}, {2, u"１６０００２２"_qs}, {3, u"１６０－００２２"_qs},
      {7, u"13104"_qs},   {4, u"神奈川県"_qs},  {8, u" <事業所>"_qs},      {8, u"ｶﾅｶﾞﾜｹﾝ"_qs},
  };
  QStringList scrolled;
  for (const auto& [index, text] : forms) {
    ClipField* field = w().Txtclip[std::size_t(index)];
    field->setText(text);
    field->setCursorPosition(0);
    const QRect inside = field->rect().adjusted(1, 1, -1, -1);
    const QImage atStart = pixelsOf(field, inside);
    // A click at the text's end puts the cursor there: the text must not move.
    field->setCursorPosition(int(text.size()));
    if (pixelsOf(field, inside) != atStart) {
      scrolled << QStringLiteral("Txtclip(%1) %2").arg(index).arg(text);
    }
  }
  QVERIFY2(scrolled.isEmpty(), qPrintable(scrolled.join(u'\n')));
}

QTEST_MAIN(HighDpiTest)
#include "HighDpiTest.moc"
