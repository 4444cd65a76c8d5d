// Test fixtures: a temporary folder that removes itself, and SQLite files written from SQL text.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace telmaro::test {

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

 private:
  QTemporaryDir dir_;
};

// Creates (or replaces) the SQLite file at path and runs sql on it. Aborts the test program on
// failure, naming the statement, since no test can go on without its fixture.
void makeDatabase(const QString& path, const QString& sql);

// The schema of a real TELMARO.MDB, without rows.
QString zipdataSchema();

// A small, complete database: 県TBL with 北海道, 青森県, 東京都, and a few ZIPDATA rows of each
// kind (town rows, a comment row, a business row).
QString smallPostalData();

// Writes bytes to path, replacing it.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

}  // namespace telmaro::test
