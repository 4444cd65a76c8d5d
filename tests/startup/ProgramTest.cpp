// The program itself, copied beside a valid TELMARO.MDB and started off-screen: it asks nothing,
// records the location in TELMARO.INI beside itself and goes on to its window.
#include "support/Fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace telmaro {
namespace {

TEST(Program, StartsBesideAValidDatabaseAndWritesItsSettings) {
  int argc = 1;
  char name[] = "startup_program_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  test::TempDir dir;
  const QString program = dir.file("telmaro");
  ASSERT_TRUE(QFile::copy(QStringLiteral(TELMARO_PROGRAM), program));
  test::makeDatabase(dir.file("TELMARO.MDB"), test::smallPostalData());
  const QByteArray db = test::readFile(dir.file("TELMARO.MDB"));

  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(dir.path());
  process.start(program, {});
  ASSERT_TRUE(process.waitForStarted(10000));

  // The settings file is renamed into place complete, so its appearance means it is written.
  QElapsedTimer clock;
  clock.start();
  while (!QFile::exists(dir.file("TELMARO.INI")) && process.state() == QProcess::Running && clock.elapsed() < 60000) {
    QThread::msleep(50);
  }
  const bool running = process.state() == QProcess::Running;
  process.kill();
  process.waitForFinished(10000);

  EXPECT_TRUE(running) << "the program ended instead of showing its window";
  EXPECT_EQ(test::readFile(dir.file("TELMARO.INI")),
            ("[TELMARO Section]\r\nMDBpath=" + dir.path() + "/\r\nMDBnme=TELMARO.MDB\r\nTBLnme=ZIPDATA\r\n").toUtf8());
  EXPECT_EQ(test::readFile(dir.file("TELMARO.MDB")), db);
}

}  // namespace
}  // namespace telmaro
