// The program's identity on the desktop: the desktop entry id, and the icon that every window
// carries, rendered at build time in each size the icon theme uses, the small ones crisp.
#include "ui/AppIdentity.h"
#include "ui/QtTranslations.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QWidget>
#include <QtTest>

#include <memory>

class AppIdentityTest : public QObject {
  Q_OBJECT

 private slots:
  void desktopEntryAndWindowIcon() {
    telmaro::installAppIdentity();
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("telmaro"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("jp.vornesk.telmaro"));
    QWidget window;
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
  }

  // What Qt draws by itself speaks Japanese too: the search box's own context menu.
  void qtsOwnTextsInJapanese() {
    QVERIFY(telmaro::installQtTranslations());
    QLineEdit box;
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);  // without the shortcut
    }
    QVERIFY2(texts.contains(u"元に戻す(&U)"_qs) && texts.contains(u"貼り付け(&P)"_qs) && texts.contains(u"すべてを選択"_qs),
             qPrintable(texts.join(u'|')));
  }

  void everySizeIsADrawnPicture() {
    const QIcon icon = telmaro::appIcon();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
      const QImage image = icon.pixmap(QSize(size, size)).toImage();
      QCOMPARE(image.size(), QSize(size, size));
      // The card fills the middle and leaves the corners clear.
      QVERIFY2(qAlpha(image.pixel(size / 2, size / 2)) == 255, qPrintable(QString::number(size)));
      QVERIFY2(qAlpha(image.pixel(0, 0)) == 0, qPrintable(QString::number(size)));
    }
  }

  // The small sizes are drawn for their pixels, not reduced from the large drawing: a handful of
  // plain colours, where a reduction blurs every edge into dozens of blends.
  void smallSizesAreCrisp() {
    const QIcon icon = telmaro::appIcon();
    for (const int size : {16, 24}) {
      const QImage image = icon.pixmap(QSize(size, size)).toImage();
      QSet<QRgb> colours;
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) colours.insert(image.pixel(x, y));
      }
      QVERIFY2(colours.size() <= 8, qPrintable(QStringLiteral("%1 px: %2 colours").arg(size).arg(colours.size())));
    }
  }
};

QTEST_MAIN(AppIdentityTest)
#include "AppIdentityTest.moc"
