// The main window's load order with a scripted start-up, its focus rule, its close button and
// the title-bar close, and the help button.
#include "UiTestSupport.h"
#include "support/Fixtures.h"

#include "ui/HelpText.h"
#include "ui/HelpWindow.h"
#include "ui/ResultListView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using namespace telmaro;

namespace {

// A main window that notes when the prefecture list is filled and how far the list was set up.
class RecordingMain : public frm_main {
 public:
  using frm_main::frm_main;
  QStringList* steps = nullptr;
  bool F_setKEN() override {
    steps->append(QStringLiteral("F_setKEN columns=%1").arg(ListView1->model()->columnCount()));
    return frm_main::F_setKEN();
  }
};

// Records the Close events of the windows it watches, in order.
class CloseRecorder : public QObject {
 public:
  QStringList closed;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) closed << watched->objectName();
    return false;
  }
};

QList<QWidget*> helpWindows() {
  QList<QWidget*> found;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == u"frm_説明1"_qs && w->isVisible()) found << w;
  }
  return found;
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class MainWindowBehaviourTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    test::installJapaneseFonts();
    QApplication::setQuitOnLastWindowClosed(false);  // the test program outlives its windows
  }
  void cleanup() { flushDeletes(); }

  void loadOrderAfterSuccessfulStartUp();
  void failedStartUpClosesUnseen();
  void failureInLoadIsShownAndSkipsTheRest();
  void focusGoesToSearchBoxOnActivation();
  void closeButtonClosesLastOpenedFirst();
  void titleBarCloseLeavesHelpOpen();
  void helpButtonOpensOneWindow();
};

void MainWindowBehaviourTest::loadOrderAfterSuccessfulStartUp() {
  test::RecordingBoxes boxes;
  test::TempDir dir;  // the database the prefecture list is filled from
  test::makeDatabase(dir.file(u"TELMARO.MDB"_qs), test::smallPostalData());
  SettingsState settings;
  settings.gMDBpath = dir.path() + u'/';
  settings.gMDBnme = u"TELMARO.MDB"_qs;
  RomaTable roma;
  QStringList steps;
  RecordingMain* seen = nullptr;
  RecordingMain window(boxes, settings, roma, [&] {
    steps << QStringLiteral("startUp timer=%1 caption=%2 columns=%3")
                 .arg(seen->Timer1->isActive())
                 .arg(seen->Label1->text())
                 .arg(seen->ListView1->model()->columnCount());
    return false;
  });
  seen = &window;
  window.steps = &steps;
  window.Timer1->start(10000);

  QVERIFY(window.Form_Load());
  const QString caption = frm_main::versionCaption();
  QCOMPARE(steps, (QStringList{u"startUp timer=0 caption="_qs + caption + u" columns=0"_qs,
                               u"F_setKEN columns=11"_qs}));
  QVERIFY(caption.startsWith(u"TELMARO    (Ver "_qs));
  QVERIFY(boxes.shown.isEmpty());
  QVERIFY(!window.isVisible());  // shown by the caller once loaded
}

void MainWindowBehaviourTest::failedStartUpClosesUnseen() {
  test::RecordingBoxes boxes;
  SettingsState settings;
  RomaTable roma;
  QStringList steps;
  CloseRecorder closes;
  RecordingMain window(boxes, settings, roma, [&] { steps << u"startUp"_qs; return true; });
  window.steps = &steps;
  window.installEventFilter(&closes);

  QVERIFY(!window.Form_Load());
  QCOMPARE(steps, QStringList{u"startUp"_qs});  // neither the list set-up nor F_setKEN ran
  QCOMPARE(window.ListView1->model()->columnCount(), 0);
  QCOMPARE(closes.closed, QStringList{u"frm_main"_qs});
  QVERIFY(!window.isVisible());
}

void MainWindowBehaviourTest::failureInLoadIsShownAndSkipsTheRest() {
  test::RecordingBoxes boxes;
  SettingsState settings;
  RomaTable roma;
  QStringList steps;
  RecordingMain window(boxes, settings, roma,
                       [&]() -> bool { throw std::runtime_error("disk on fire"); });
  window.steps = &steps;

  QVERIFY(window.Form_Load());  // the window is still shown, as far as it was prepared
  QCOMPARE(boxes.shown, QStringList{u"disk on fire"_qs});
  QVERIFY(steps.isEmpty());
  QCOMPARE(window.ListView1->model()->columnCount(), 0);
  QCOMPARE(window.Label1->text(), frm_main::versionCaption());
}

void MainWindowBehaviourTest::focusGoesToSearchBoxOnActivation() {
  test::LoadedMain main;
  frm_main& window = *main.window;
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QCOMPARE(QApplication::focusWidget(), window.TxtSRCH);

  window.BtnSERCH->setFocus();
  QTest::mouseClick(window.Btn説明, Qt::LeftButton);
  frm_説明1* help = window.helpWindow();
  QVERIFY(help);
  QVERIFY(QTest::qWaitForWindowActive(help));
  QCOMPARE(QApplication::focusWidget(), help->BtnEND);  // first in the help window's order

  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QCOMPARE(QApplication::focusWidget(), window.TxtSRCH);
  help->close();
}

void MainWindowBehaviourTest::closeButtonClosesLastOpenedFirst() {
  test::LoadedMain main;
  frm_main& window = *main.window;
  window.show();
  QTest::mouseClick(window.Btn説明, Qt::LeftButton);
  QPointer<frm_説明1> help = window.helpWindow();
  QVERIFY(help);
  CloseRecorder closes;
  window.installEventFilter(&closes);
  help->installEventFilter(&closes);

  QTest::mouseClick(window.BtnEND, Qt::LeftButton);
  QCOMPARE(closes.closed, (QStringList{u"frm_説明1"_qs, u"frm_main"_qs}));
  QVERIFY(!window.isVisible());
  flushDeletes();
  QVERIFY(help.isNull());  // unloaded, not just hidden
}

void MainWindowBehaviourTest::titleBarCloseLeavesHelpOpen() {
  test::LoadedMain main;
  frm_main& window = *main.window;
  window.show();
  QTest::mouseClick(window.Btn説明, Qt::LeftButton);
  QPointer<frm_説明1> help = window.helpWindow();

  window.close();  // what the window system's close box does
  QVERIFY(!window.isVisible());
  QVERIFY(help && help->isVisible());
  help->close();
  flushDeletes();
  QVERIFY(help.isNull());
}

void MainWindowBehaviourTest::helpButtonOpensOneWindow() {
  test::LoadedMain main;
  frm_main& window = *main.window;
  window.show();
  QTest::mouseClick(window.Btn説明, Qt::LeftButton);
  QTest::mouseClick(window.Btn説明, Qt::LeftButton);
  QCOMPARE(helpWindows().size(), 1);
  frm_説明1* help = window.helpWindow();
  // The help text once: the 89 lines and the section after them, not twice.
  const int lines = int(helpLines().size() + guideLines().size());
  QCOMPARE(help->List1->count(), lines);
  QVERIFY(help->List1->verticalScrollBar()->maximum() > 0);
  help->List1->verticalScrollBar()->setValue(help->List1->verticalScrollBar()->maximum());

  QTest::mouseClick(help->BtnEND, Qt::LeftButton);  // "閉じる"
  QVERIFY(helpWindows().isEmpty());
  QTest::mouseClick(window.Btn説明, Qt::LeftButton);  // before the closed one is even deleted
  flushDeletes();
  QCOMPARE(helpWindows().size(), 1);
  help = window.helpWindow();
  QVERIFY(help);
  QCOMPARE(help->List1->count(), lines);
  QCOMPARE(help->List1->verticalScrollBar()->value(), 0);
  help->close();
}

QTEST_MAIN(MainWindowBehaviourTest)
#include "MainWindowBehaviourTest.moc"
