// The child process of a refresh, played by small shell scripts written here: the arguments it
// is given, its progress lines and summary, the message taken from its standard error, its end
// by exit, crash, cancel or the window going away, and a tool that is not there.
#include "refresh/RefreshRun.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace telmaro;

// Plays the refresh tool with throwaway /bin/sh scripts and checks what RefreshRun reports about
// them. script() writes a tool into the shared temporary folder; runToEnd() starts it, spins the
// event loop until the run is over and hands back the signals gathered in a Ran. The cancel and
// destruction tests drive RefreshRun themselves, because they have to act while the child is still
// alive. The folder outlives each single test, so a script or marker of the same name is
// overwritten or removed before it is used again.
Q_DECLARE_METATYPE(telmaro::RefreshOutcome)
Q_DECLARE_METATYPE(telmaro::RefreshProgress)

namespace {

using Kind = RefreshOutcome::Kind;

// What one run reported. ends counts the finished signals: 0 means none came and outcome still has
// its defaults, 2 would mean the end was announced twice.
struct Ran {
  RefreshOutcome outcome;
  std::vector<RefreshProgress> progress;
  int ends = 0;
};

}  // namespace

class RefreshRunTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once, before the first test. QSignalSpy keeps signal arguments as QVariants,
  // and reading a RefreshOutcome back out of one needs the type known to Qt's meta-object system.
  void initTestCase() {
    qRegisterMetaType<RefreshOutcome>();
    qRegisterMetaType<RefreshProgress>();
  }

  void argumentsWithAndWithoutBaseUrl();
  void progressLinesAndSummaryOnSuccess();
  // Qt Test pairs this with the slot of the same name without _data and runs that slot once for
  // each row, so the two must be renamed together.
  void failureMessageIsTheLastErrorLine_data();
  void failureMessageIsTheLastErrorLine();
  void toolThatIsNotThere();
  void cancelSendsTermAndReportsCancelled();
  void destroyedWhileRunningEndsTheChild();

 private:
  // Writes an executable /bin/sh script with body and returns its path.
  QString script(const QString& name, const QByteArray& body);
  Ran runToEnd(const QString& tool, const QString& baseUrl = QString());

  test::TempDir dir_;
};

QString RefreshRunTest::script(const QString& name, const QByteArray& body) {
  const QString path = dir_.file(name);
  test::writeFile(path, "#!/bin/sh\n" + body);
  // Without the owner's execute bit the system refuses to start the file, which is the case
  // toolThatIsNotThere() checks with its plain file.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// The lambdas write into ran by reference. run is declared after it and so is destroyed first,
// which means no signal can reach a Ran that is already gone.
Ran RefreshRunTest::runToEnd(const QString& tool, const QString& baseUrl) {
  Ran ran;
  RefreshRun run;
  connect(&run, &RefreshRun::progressed, this, [&](const RefreshProgress& p) { ran.progress.push_back(p); });
  connect(&run, &RefreshRun::finished, this, [&](const RefreshOutcome& o) {
    ran.outcome = o;
    ++ran.ends;
  });
  // Both signals are connected before the start, so an end reported from inside start(), as may
  // happen with a tool that cannot be launched, is still counted.
  run.start(tool, baseUrl, dir_.file(u"TELMARO.MDB"_qs));
  // The QTRY macros leave their function with a plain return when they fail, which does not
  // compile in a function returning Ran; the lambda gives them a void one. After a timeout the
  // test is marked as failed, but the lines below still run.
  [&] { QTRY_VERIFY_WITH_TIMEOUT(!run.isRunning(), 20000); }();
  QTest::qWait(50);  // a second end would arrive now
  return ran;
}

void RefreshRunTest::argumentsWithAndWithoutBaseUrl() {
  const QString args = dir_.file(u"args"_qs);
  // "$@" in quotes keeps each argument whole, and one line per argument shows both their order and
  // their borders. The > empties the file first, so the second run leaves nothing of the first.
  const QString tool = script(u"args.sh"_qs, "for a in \"$@\"; do echo \"$a\"; done > '" + args.toUtf8() + "'\n");
  const QString target = dir_.file(u"TELMARO.MDB"_qs);

  QCOMPARE(runToEnd(tool).outcome.kind, Kind::Replaced);
  // With no base URL the option is left out altogether; it is not passed with an empty value.
  QCOMPARE(QString::fromUtf8(test::readFile(args)),
           u"--machine-progress\n--download\n"_qs + target + u'\n');

  QCOMPARE(runToEnd(tool, u"http://127.0.0.1:8080/mirror/"_qs).outcome.kind, Kind::Replaced);
  QCOMPARE(QString::fromUtf8(test::readFile(args)),
           u"--base-url\nhttp://127.0.0.1:8080/mirror/\n--machine-progress\n--download\n"_qs + target + u'\n');
}

void RefreshRunTest::progressLinesAndSummaryOnSuccess() {
  // The second progress line comes as "20" and, after the pause, "48 2048". Only a reader that
  // holds back an unfinished line gets 2048 of 2048 from it.
  const QString tool = script(u"ok.sh"_qs,
                              "echo 'PROGRESS ken_all 0 2048'\n"
                              "printf 'PROGRESS ken_all 20'\n"  // a line that arrives in two pieces
                              "sleep 0.2\n"
                              "echo '48 2048'\n"
                              "echo 'PROGRESS jigyosyo 100 0'\n"
                              "echo 'PROGRESS build 5 0'\n"
                              "echo 'edition: 2025-09-30 -> 2026-01-31'\n"
                              "echo 'PROGRESS bogus 1 2'\n"
                              "echo 'telmaro-mkdb: a note on stderr' >&2\n"
                              "printf '北海道: 2 added, 1 removed, 0 changed\\n\\n'\n"
                              "printf 'total: 2 added'\n");  // the last line without its end
  const Ran ran = runToEnd(tool);
  QCOMPARE(ran.ends, 1);
  QCOMPARE(ran.outcome.kind, Kind::Replaced);
  QVERIFY(ran.outcome.message.isEmpty());
  // The stage "bogus" is unknown, so its line stays in the summary as ordinary text. The four
  // understood progress lines and the note on standard error are missing from it, the blank line
  // in the middle is kept, and the last line counts although no line end follows it.
  QCOMPARE(ran.outcome.summary, u"edition: 2025-09-30 -> 2026-01-31\nPROGRESS bogus 1 2\n"
                                u"北海道: 2 added, 1 removed, 0 changed\n\ntotal: 2 added"_qs);
  QCOMPARE(ran.progress.size(), std::size_t(4));
  QCOMPARE(ran.progress[1].stage, RefreshProgress::Stage::KenAll);
  QCOMPARE(ran.progress[1].done, 2048);
  QCOMPARE(ran.progress[1].total, 2048);
  QCOMPARE(ran.progress[2].stage, RefreshProgress::Stage::Jigyosyo);
  QCOMPARE(ran.progress[3].stage, RefreshProgress::Stage::Build);
}

// Each row is a script body and the message expected from it. An empty message stands for a run
// that must succeed.
void RefreshRunTest::failureMessageIsTheLastErrorLine_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("message");
  QTest::newRow("several lines") << QByteArray("echo 'PROGRESS ken_all 5 10'\n"
                                               "echo 'telmaro-mkdb: connecting' >&2\n"
                                               "echo 'telmaro-mkdb: https://x/utf_ken_all.zip: 404, an HTML page' >&2\n"
                                               "exit 1\n")
                                 << u"telmaro-mkdb: https://x/utf_ken_all.zip: 404, an HTML page"_qs;
  // Lines that are empty or hold only spaces are passed over when the last line is looked for.
  QTest::newRow("blank lines after it") << QByteArray("printf 'telmaro-mkdb: disk full\\n\\n  \\n' >&2; exit 1\n")
                                        << u"telmaro-mkdb: disk full"_qs;
  QTest::newRow("no line end") << QByteArray("printf 'telmaro-mkdb: cut short' >&2; exit 1\n")
                               << u"telmaro-mkdb: cut short"_qs;
  // A carriage return ends a line just as a newline does, so the pieces are "10%", "20%" and the
  // message. The doubled %% is how the shell's printf writes one percent sign.
  QTest::newRow("a meter redrawn with CR") << QByteArray("printf '10%%\\r20%%\\rtelmaro-mkdb: stalled\\r' >&2; exit 1\n")
                                           << u"telmaro-mkdb: stalled"_qs;
  // Only the position counts: the usage line comes last and wins over the line before it.
  QTest::newRow("wrong arguments") << QByteArray("echo 'telmaro-mkdb: unknown option --download' >&2; "
                                                 "echo 'Usage: telmaro-mkdb ...' >&2; exit 2\n")
                                   << u"Usage: telmaro-mkdb ..."_qs;
  // The FAILED line on standard output takes precedence over the last line on standard error.
  // Everything after "disk-full " is the path, which contains a space itself: the final 1 belongs
  // to the folder name and is not a field of its own.
  QTest::newRow("a full disk, in the window's words") << QByteArray("echo 'PROGRESS build 10 0'\n"
                                                                  "echo 'FAILED disk-full /home/u/データ 1'\n"
                                                                  "echo 'telmaro-mkdb: /home/u/データ 1: the disk is full' >&2\n"
                                                                  "exit 1\n")
                                                      << u"/home/u/データ 1 の空き容量が足りません。"_qs;
  QTest::newRow("silent exit") << QByteArray("exit 3\n") << u"telmaro-mkdb: 終了コード 3 で終わりました。"_qs;
  // The shell sends the signal to itself, so the child dies by it and there is no exit code to
  // quote, unlike in the row above.
  QTest::newRow("silent crash") << QByteArray("kill -SEGV $$\n") << u"telmaro-mkdb: 異常終了しました。"_qs;
  // A line on standard error is preferred to the general crash text, which appears only when the
  // child said nothing.
  QTest::newRow("crash after a message") << QByteArray("echo 'telmaro-mkdb: out of memory' >&2; kill -ABRT $$\n")
                                         << u"telmaro-mkdb: out of memory"_qs;
  QTest::newRow("exit 0 is success whatever stderr says") << QByteArray("echo 'telmaro-mkdb: warning' >&2; exit 0\n")
                                                          << QString();
}

void RefreshRunTest::failureMessageIsTheLastErrorLine() {
  QFETCH(QByteArray, body);
  QFETCH(QString, message);
  const Ran ran = runToEnd(script(u"fail.sh"_qs, body));
  QCOMPARE(ran.ends, 1);
  // The expected kind follows from the message, so a row that expects a failure must have a text.
  QCOMPARE(ran.outcome.kind, message.isEmpty() ? Kind::Replaced : Kind::Failed);
  QCOMPARE(ran.outcome.message, message);
}

void RefreshRunTest::toolThatIsNotThere() {
  const QString missing = dir_.file(u"no-such-telmaro-mkdb"_qs);
  const Ran ran = runToEnd(missing);
  QCOMPARE(ran.ends, 1);
  QCOMPARE(ran.outcome.kind, Kind::Failed);
  // Only the beginning is compared, since the reason inside the brackets comes from the system;
  // the path is looked for separately.
  QVERIFY2(ran.outcome.message.startsWith(u"telmaro-mkdb を起動できません（"_qs), qPrintable(ran.outcome.message));
  QVERIFY2(ran.outcome.message.contains(missing), qPrintable(ran.outcome.message));

  // Not executable.
  const QString plain = dir_.file(u"plain"_qs);
  // The script would exit with 0 if it ran, and that would count as Replaced. Failed therefore
  // shows that it was never started.
  test::writeFile(plain, "#!/bin/sh\nexit 0\n");
  QCOMPARE(runToEnd(plain).outcome.kind, Kind::Failed);
}

void RefreshRunTest::cancelSendsTermAndReportsCancelled() {
  const QString marker = dir_.file(u"cleaned"_qs);
  QFile::remove(marker);
  // A shell runs its trap only after the command in the foreground has ended, so the sleeps are
  // short to let TERM be answered quickly. The trap is set before the progress line is printed.
  const QString tool = script(u"slow.sh"_qs,
                              "trap \"echo cleaned > '" + marker.toUtf8() + "'; exit 143\" TERM\n"
                              "echo 'PROGRESS ken_all 1 100'\n"
                              "while :; do sleep 0.05; done\n");
  RefreshRun run;
  QSignalSpy progressed(&run, &RefreshRun::progressed);
  QSignalSpy finished(&run, &RefreshRun::finished);
  run.start(tool, QString(), dir_.file(u"TELMARO.MDB"_qs));
  // Seeing the progress line proves that the trap is in place; a cancel sent earlier could end the
  // shell before it had one.
  QTRY_COMPARE_WITH_TIMEOUT(progressed.size(), 1, 10000);
  QVERIFY(run.isRunning());
  run.cancel();
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
  const auto outcome = finished[0][0].value<RefreshOutcome>();
  // The script exits with 143, which would otherwise be a failure. A cancel that was asked for
  // decides the kind, and no message goes with it.
  QCOMPARE(outcome.kind, Kind::Cancelled);
  QVERIFY(outcome.message.isEmpty());
  QCOMPARE(test::readFile(marker), QByteArray("cleaned\n"));  // it was asked, not killed
  run.cancel();  // after the end: nothing
  QTest::qWait(50);
  QCOMPARE(finished.size(), 1);
}

void RefreshRunTest::destroyedWhileRunningEndsTheChild() {
  const QString marker = dir_.file(u"gone"_qs);
  const QString pidFile = dir_.file(u"pid"_qs);
  QFile::remove(marker);
  const QString tool = script(u"stay.sh"_qs,
                              "echo $$ > '" + pidFile.toUtf8() + "'\n"
                              "trap \"echo gone > '" + marker.toUtf8() + "'; exit 143\" TERM\n"
                              "while :; do sleep 0.05; done\n");
  {
    // The inner block ends while the script is still looping, so the destructor of run has to deal
    // with a live child.
    RefreshRun run;
    run.start(tool, QString(), dir_.file(u"TELMARO.MDB"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(!test::readFile(pidFile).isEmpty(), 10000);
  }
  // Read at once, without waiting: the destructor must not return before the child has handled
  // TERM and ended.
  QCOMPARE(test::readFile(marker), QByteArray("gone\n"));
  const QByteArray pid = test::readFile(pidFile).trimmed();
  // An entry in /proc stays until the parent has collected the exit status, so this also catches a
  // child left behind as a zombie.
  QVERIFY(!QFile::exists(u"/proc/"_qs + QString::fromLatin1(pid)));
}

// Creates a QCoreApplication, which gives the tests their event loop without needing a display.
QTEST_GUILESS_MAIN(RefreshRunTest)
#include "RefreshRunTest.moc"
