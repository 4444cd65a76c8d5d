// The Qt start-up services: the boxes and the file dialog as they are built (inspected unshown
// or driven without blocking), the ordinary-file test and the font substitutes.
#include "support/Fixtures.h"
#include "ui/Fonts.h"
#include "ui/QtStartupServices.h"

#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QApplication>
#include <QProcessEnvironment>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

using telmaro::QtStartupServices;

// Checks the start-up services on real widgets and real files in temporary folders. The box and
// dialog tests take an object from a static make function, then read its properties or open it
// with open(), which returns at once, and send keys. The picker test instead calls the blocking
// F_GetMDB and answers it from a timer. Tests share no members: each builds its own boxes, folders
// and services, so none relies on another having run.
class QtStartupServicesTest : public QObject {
  Q_OBJECT

 private slots:
  void okBoxIsTitledTelmaroWithOkOnly() {
    auto box = QtStartupServices::makeOkBox(QStringLiteral("no such table: ZIPDATA <b>"));
    QCOMPARE(box->windowTitle(), QStringLiteral("telmaro"));
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->textFormat(), Qt::PlainText);  // a description is shown as it stands
  }

  void questionHasYesAndNoWithNoAsDefault() {
    // Each CR becomes one LF, so the two in a row after "head" give the empty line in the text
    // expected below.
    auto box = QtStartupServices::makeQuestionBox(QStringLiteral("head\r\ryes line\rno line"), QStringLiteral("郵便番号MDBの設定"));
    QCOMPARE(box->windowTitle(), QStringLiteral("郵便番号MDBの設定"));
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
    QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));  // as the question names them
    QCOMPARE(box->button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
    QCOMPARE(box->text(), QStringLiteral("head\n\nyes line\nno line"));  // lone CRs break lines
  }

  void enterOnTheQuestionAnswersNo() {
    auto box = QtStartupServices::makeQuestionBox(QStringLiteral("q"), QStringLiteral("c"));
    box->open();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // The key goes to the box, not to a button, so the default button takes it. This holds the
    // default to its effect as well as its property.
    QTest::keyClick(box.get(), Qt::Key_Return);
    QCOMPARE(box->clickedButton(), static_cast<QAbstractButton*>(box->button(QMessageBox::No)));
  }

  void mdbDialogIsSetUpAsTheDatabasePicker() {
    telmaro::test::TempDir dir;
    auto dialog = QtStartupServices::makeMdbDialog(dir.path(), QStringLiteral("TELMARO.MDB"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("郵便番号 MDBの所在"));
    QCOMPARE(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
    QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("*.MDB")});
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("MDB"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    // The line edit looked up next belongs to Qt's own dialog. A native one would have no such
    // child, and the tests that type into it would fail.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("TELMARO.MDB"));
  }

  // A name typed without its extension is completed by the default suffix.
  void typedNameWithoutExtensionIsCompletedAndAccepted() {
    telmaro::test::TempDir dir;
    // The name on disk must equal the typed "telmaro" plus "." and the suffix "MDB", letter for
    // letter where file names are case-sensitive. The dialog accepts existing files only, so
    // without this file it would stay open.
    telmaro::test::writeFile(dir.file(QStringLiteral("telmaro.MDB")), "x");
    auto dialog = QtStartupServices::makeMdbDialog(dir.path(), QStringLiteral("TELMARO.MDB"));
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // The field starts out holding TELMARO.MDB, which has to go before the typing or the two names
    // would mix.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("telmaro"));
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->selectedFiles(), QStringList{dir.file(QStringLiteral("telmaro.MDB"))});
  }

  // An installed program's picker opens in the user's own data folder when there is one, else
  // beside the database that came with the program.
  void pickerOpensWhereTheDatabaseIsLookedFor() {
    telmaro::test::TempDir root;
    QVERIFY(QDir().mkpath(root.file(QStringLiteral("usr/bin"))));
    QVERIFY(QDir().mkpath(root.file(QStringLiteral("usr/share/telmaro"))));
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), root.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.file(QStringLiteral("data")));
    // Overriding locations() points the picker at the tree built under root instead of the
    // machine's real folders.
    class Installed : public QtStartupServices {
     public:
      telmaro::AppLocations where;
      telmaro::AppLocations locations() const override { return where; }
    } services;
    services.where = telmaro::locateApp(root.file(QStringLiteral("usr/bin")), environment);
    QVERIFY(services.where.installed);
    // The order matters: the shared folder is expected while data/telmaro does not exist yet. Once
    // made for the second pass, that folder would win over the shared one.
    for (const QString& expected : {root.file(QStringLiteral("usr/share/telmaro")), root.file(QStringLiteral("data/telmaro"))}) {
      if (expected.endsWith(QStringLiteral("data/telmaro"))) {
        QVERIFY(QDir().mkpath(expected));
      }
      QString seen;
      // F_GetMDB returns only when its dialog closes, so the timer works from inside the dialog's
      // event loop. It ticks every 10 ms until a modal file dialog is up, notes its folder and
      // rejects it. A fresh seen in each pass keeps the first folder from satisfying the second
      // check.
      QTimer poll;
      connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
          seen = dialog->directory().absolutePath();
          dialog->reject();
        }
      });
      poll.start(10);
      // A rejected dialog gives an empty name.
      QCOMPARE(services.F_GetMDB(QStringLiteral("TELMARO.MDB")), QString());
      QCOMPARE(seen, QDir(expected).absolutePath());
    }
  }

  void ordinaryFileTest() {
    telmaro::test::TempDir dir;
    telmaro::test::writeFile(dir.file(QStringLiteral("TELMARO.MDB")), "x");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QCOMPARE(::mkfifo(dir.file(QStringLiteral("fifo")).toUtf8().constData(), 0600), 0);
    // The link's target is relative, so it resolves in the link's own folder. The link counts as
    // ordinary because the file it leads to is.
    QCOMPARE(::symlink("TELMARO.MDB", dir.file(QStringLiteral("link")).toUtf8().constData()), 0);
    QtStartupServices services;
    QVERIFY(services.isOrdinaryFile(dir.file(QStringLiteral("TELMARO.MDB"))));
    QVERIFY(services.isOrdinaryFile(dir.file(QStringLiteral("link"))));
    QVERIFY(!services.isOrdinaryFile(dir.file(QStringLiteral("sub"))));
    QVERIFY(!services.isOrdinaryFile(dir.file(QStringLiteral("fifo"))));
    QVERIFY(!services.isOrdinaryFile(dir.file(QStringLiteral("missing"))));
    QVERIFY(!services.isOrdinaryFile(QString()));
    // Cut at the NUL, this path would name the existing TELMARO.MDB, as a C call would read it.
    // The whole string must be refused.
    QVERIFY(!services.isOrdinaryFile(dir.file(QStringLiteral("TELMARO.MDB")) + QChar(u'\0') + QStringLiteral("x")));
    QCOMPARE(services.programDirectory(), QCoreApplication::applicationDirPath());
  }

  void gothicFontsFallBackToIpa() {
    // Must come before the lookups: QFont::substitute returns the family name itself when no
    // substitute is set.
    telmaro::installFontSubstitutes();
    // Qt keeps substitute names in lower case; family names match without regard to case.
    QCOMPARE(QFont::substitute(QStringLiteral("ＭＳ ゴシック")).toLower(), QStringLiteral("ipagothic"));
    QCOMPARE(QFont::substitute(QStringLiteral("ＭＳ Ｐゴシック")).toLower(), QStringLiteral("ipapgothic"));
  }
};

QTEST_MAIN(QtStartupServicesTest)
#include "QtStartupServicesTest.moc"
