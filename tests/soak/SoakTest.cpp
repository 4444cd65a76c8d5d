// A long day at the window: random searches (romaji, digits, junk; every match kind; random
// prefectures and cities; the search button, Enter and the city search) through the real main
// window on the database built from the bundled data, then random typing in the search box.
// Nothing may crash, no message may appear, and neither the resident memory nor the heap in use,
// read after the first tenth of each run, may have grown by its end.
//
// Memory: the searches begin with the whole country in the list, the run's high-water mark, and
// every reading is taken with the same rows in the list, after the allocator has handed its free
// pages back; the longest texts come next, so that buffers kept at the size of the longest text
// read so far are at theirs (the address engine keeps some 300 kB for a text of 10,000
// characters, which a random run otherwise meets at a random point). What still grows is
// bounded: the fonts' glyph caches and Qt's text caches fill as new characters and city names are
// seen, quickly at first and then not at all (in a trial run of 80,000 searches the resident
// memory rose about 1 MB between the 2,000th and the 30,000th search and stayed flat after). A connection, a record set or a list of rows left behind per
// search would cost far more than the allowances; the heap allowance also catches a few bytes
// kept per key release.
#include "ui/UiTestSupport.h"
#include "support/Fixtures.h"

#include "tools/mkdb/MkdbFixtures.h"
#include "romaji/SearchState.h"
#include "ui/ResultListModel.h"
#include "ui/ResultListView.h"
#include "ui/WrapButton.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>

#ifndef TELMARO_SOAK_SCALE
#define TELMARO_SOAK_SCALE 1
#endif

using namespace telmaro;

namespace {

// Counts of the full run; the sanitized build divides them by TELMARO_SOAK_SCALE.
constexpr int kSearches = 20000 / TELMARO_SOAK_SCALE;
constexpr int kKeyReleases = 100000 / TELMARO_SOAK_SCALE;
constexpr std::uint64_t kSeed = 20240607;
// At most one search in this many may read a large part of the country (see isBroad).
constexpr int kBroadOneIn = 50;
// Allowed growth between the two readings of a run.
constexpr long kResidentAllowanceKb = 3 * 1024;
constexpr long kHeapAllowanceKb = 512;
constexpr int kWholeCountry = 146927;
// Whole-country searches in a row, each reading every record into the list.
constexpr int kWholeCountryRepeats = 30 / TELMARO_SOAK_SCALE + 3;

// OK boxes are recorded; the all-prefecture question is answered as the run decides.
class SoakBoxes : public MessageBoxes {
 public:
  QStringList oks;
  bool answer = false;
  void ok(const QString& text) override { oks << text; }
  bool yesNo(const QString&, const QString&) override { return answer; }
};

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // 0 .. n-1.
  int below(int n) { return int(engine_() % std::uint64_t(n)); }
  bool percent(int p) { return below(100) < p; }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(int(N))];
  }

 private:
  std::mt19937_64 engine_;
};

// Romaji as people type it: syllables, doubled consonants, "nn", a stray consonant at the end,
// in either letter case.
QString randomRomaji(Random& r) {
  static const char* const kOnsets[] = {"",   "",   "k",  "s",  "t",  "n",  "h",  "m",  "y",  "r",  "w",
                                        "g",  "z",  "d",  "b",  "p",  "ky", "sh", "ch", "ts", "ny", "hy",
                                        "my", "ry", "gy", "j",  "by", "py", "f",  "v",  "xy", "kk", "tt"};
  static const char* const kVowels[] = {"a", "i", "u", "e", "o"};
  QString out;
  const int syllables = 1 + r.below(6);
  for (int i = 0; i < syllables; ++i) {
    out += QLatin1String(r.pick(kOnsets));
    out += QLatin1String(r.pick(kVowels));
    if (r.percent(12)) out += QLatin1String("n");
    if (r.percent(5)) out += QLatin1String("nn");
  }
  if (r.percent(10)) out += QLatin1String(r.pick(kOnsets));
  return r.percent(30) ? out.toUpper() : out;
}

// Postal codes whole or begun, with and without the hyphen.
QString randomDigits(Random& r) {
  QString out;
  const int n = 1 + r.below(8);
  for (int i = 0; i < n; ++i) {
    if (i == 3 && r.percent(40)) out += u'-';
    out += QChar(u'0' + r.below(10));
  }
  return out;
}

// Text that no one should type: quotes, brackets, SQL and pattern characters, kana, kanji,
// blanks, now and then a long run and rarely ten thousand characters. The characters come from
// a fixed set, so the fonts' glyph caches fill early in the run.
constexpr int kLongestJunk = 10000;

QString junkOfLength(Random& r, int n) {
  static const QString kChars = QStringLiteral("'\"[];-%_*?\\/()<>,.:=!@#$&|^~{} aZk9ｱｼﾝﾞ　東京都新宿区");
  QString out;
  for (int i = 0; i < n; ++i) out += kChars[r.below(int(kChars.size()))];
  return out;
}

QString randomJunk(Random& r) {
  return junkOfLength(r, r.percent(1) ? kLongestJunk : r.percent(3) ? 200 + r.below(300) : r.below(30));
}

// The heap in use: small blocks and mapped ones.
long heapKb() {
  const struct mallinfo2 info = mallinfo2();
  return long((info.uordblks + info.hblkhd) / 1024);
}

long residentKb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

}  // namespace

class SoakTest : public QObject, test::MainWindowFixture<SoakBoxes> {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void randomSearches();
  void randomKeyReleases();
  void repeatedWholeCountry();

 private:
  struct Memory {
    long residentKb = 0;
    long heapKb = 0;
  };

  int rowCount() const { return window_->ListView1->rows().rowCount(); }
  // The whole country through the city search with no city chosen, answered Yes.
  void wholeCountry();
  // The longest text the run types, through every match kind and entry point: what is kept at
  // the size of the longest text read so far (the search passes' and the address engine's
  // buffers, Qt's for the box and the label) has its full size before the first reading.
  void longestTexts();
  // Memory, read after the same search each time, so that the list holds the same rows.
  Memory measure();
  // Fails when memory grew by more than the allowances; only printed in the sanitized build,
  // whose allocator holds freed blocks in quarantine by design (LeakSanitizer covers it there).
  static void expectNoGrowth(const char* run, const Memory& from, const Memory& to);
  // Whether the search about to start reads a large part of the country: a city search with no
  // city (the whole country or a whole prefecture), a key of one or two characters, or a partial
  // match over every prefecture (each row is looked at).
  bool isBroad(int entry);

  std::unique_ptr<test::TempDir> dir_;
};

void SoakTest::initTestCase() {
  test::installJapaneseFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  dir_ = std::make_unique<test::TempDir>();
  const mkdb::BuildResult built = mkdb::test::buildBundled(dir_->file(QStringLiteral("TELMARO.MDB")).toStdString());
  QVERIFY2(!built.error, built.error ? built.error->c_str() : "");
  QCOMPARE(built.townRows + built.businessRows, long(kWholeCountry));

  useDatabaseIn(dir_->path());
  F_setROMA(roma_, boxes_);
  QVERIFY(showWindow());
  QCOMPARE(w().cmbKEN->count(), 48);
  QVERIFY(boxes_.oks.isEmpty());
  std::printf("soak: seed %llu, %d searches, %d key releases\n", static_cast<unsigned long long>(kSeed), kSearches,
              kKeyReleases);
}

void SoakTest::cleanupTestCase() {
  window_.reset();
  dir_.reset();
}

void SoakTest::wholeCountry() {
  w().cmbKEN->setCurrentIndex(0);
  w().cmbKEN_Click();
  w().optSR[1]->click();
  boxes_.answer = true;
  w().BtnCITY->click();
  QCOMPARE(rowCount(), kWholeCountry);
}

void SoakTest::longestTexts() {
  Random r(kSeed + 2);
  boxes_.answer = false;
  for (int kind = 0; kind < 3; ++kind) {
    w().optSR[std::size_t(kind)]->click();
    for (int entry = 0; entry < 3; ++entry) {
      w().TxtSRCH->setText(junkOfLength(r, kLongestJunk));
      QTest::keyRelease(w().TxtSRCH, Qt::Key_A);
      if (entry == 0) w().BtnSERCH->click();
      if (entry == 1) QTest::keyClick(w().TxtSRCH, Qt::Key_Return);
      if (entry == 2) w().BtnCITY->click();
    }
  }
  QVERIFY(boxes_.oks.isEmpty());
}

SoakTest::Memory SoakTest::measure() {
  w().cmbKEN->setCurrentIndex(0);
  w().cmbKEN_Click();
  w().optSR[1]->click();
  w().TxtSRCH->setText(QStringLiteral("shinjuku"));
  QTest::keyRelease(w().TxtSRCH, Qt::Key_U);
  QTest::keyClick(w().TxtSRCH, Qt::Key_Return);
  QCoreApplication::processEvents();  // the rows drawn
  malloc_trim(0);  // what the program holds, not what the allocator keeps in hand
  return {residentKb(), heapKb()};
}

void SoakTest::expectNoGrowth(const char* run, const Memory& from, const Memory& to) {
  std::printf("soak: %s: resident %ld kB -> %ld kB, heap in use %ld kB -> %ld kB\n", run, from.residentKb,
              to.residentKb, from.heapKb, to.heapKb);
#if TELMARO_SOAK_SCALE == 1
  QVERIFY2(to.residentKb - from.residentKb <= kResidentAllowanceKb, run);
  QVERIFY2(to.heapKb - from.heapKb <= kHeapAllowanceKb, run);
#else
  std::printf("soak: (memory not checked in the sanitized build)\n");
#endif
}

bool SoakTest::isBroad(int entry) {
  if (entry == 2) return w().cmbCITY->currentText().isEmpty();
  if (w().LblKN->text().size() <= 2) return true;
  return w().optSR[2]->isChecked() && w().cmbKEN->currentIndex() <= 0;
}

void SoakTest::randomSearches() {
  Random r(kSeed);
  QElapsedTimer clock;
  clock.start();
  wholeCountry();
  longestTexts();
  Memory early;
  long rows = 0, broad = 0;
  qint64 broadMs = 0;
  for (int i = 1; i <= kSearches; ++i) {
    // The inputs: now and then another prefecture (which fills the city list) or city, a match
    // kind, and a text in the search box with one key released on it.
    if (r.percent(15)) {
      w().cmbKEN->setCurrentIndex(r.percent(30) ? 0 : 1 + r.below(47));
      w().cmbKEN_Click();
    }
    if (w().cmbCITY->count() > 0 && r.percent(25)) w().cmbCITY->setCurrentIndex(r.below(w().cmbCITY->count()));
    const int kind = r.percent(30) ? 0 : r.percent(70) ? 1 : 2;
    w().optSR[std::size_t(kind)]->click();
    const int what = r.below(10);
    const QString text = what < 6 ? randomRomaji(r) : what < 8 ? randomDigits(r) : randomJunk(r);
    w().TxtSRCH->setText(text);
    QTest::keyRelease(w().TxtSRCH, Qt::Key_A);

    // The entry point: 0 the search button, 1 Enter (once a key has been made), 2 the city search.
    const int roll = r.below(100);
    int entry = roll < 45 ? 0 : roll < 85 ? 1 : 2;
    if (entry == 1 && w().search.gSrchKey.isEmpty()) entry = 0;
    const bool wide = isBroad(entry);
    const bool allowWide = broad * kBroadOneIn < i;
    // Past the share of broad searches: the exact match on the same inputs, and No to the
    // whole-country question.
    if (wide && !allowWide) w().optSR[0]->click();
    boxes_.answer = allowWide;
    QElapsedTimer one;
    one.start();
    switch (entry) {
      case 0:
        w().BtnSERCH->click();
        break;
      case 1:
        QTest::keyClick(w().TxtSRCH, Qt::Key_Return);
        break;
      default:
        w().BtnCITY->click();
        break;
    }
    if (wide && allowWide) {
      ++broad;
      broadMs += one.elapsed();
    }
    if (!boxes_.oks.isEmpty()) {
      QFAIL(qPrintable(QStringLiteral("search %1 (box text \"%2\", entry %3) showed: %4")
                           .arg(i).arg(text).arg(entry).arg(boxes_.oks.join(u" / "))));
    }
    QVERIFY2(w().LblWait->isHidden(), qPrintable(QStringLiteral("search %1").arg(i)));
    QVERIFY2(rowCount() <= kWholeCountry, qPrintable(QStringLiteral("search %1").arg(i)));
    rows += rowCount();
    if (i == kSearches / 10) early = measure();
  }
  const Memory end = measure();
  QVERIFY(rowCount() > 0);
  std::printf("soak: %d searches in %lld ms, %ld rows listed; %ld broad ones, %lld ms of it\n", kSearches,
              clock.elapsed(), rows, broad, broadMs);
  expectNoGrowth("searches", early, end);
}

void SoakTest::randomKeyReleases() {
  Random r(kSeed + 1);
  QElapsedTimer clock;
  clock.start();
  // Letters, digits, brackets, quotes, editing keys, and now and then Enter, which searches for
  // the exact key typed so far in the whole country.
  static const Qt::Key kKeys[] = {Qt::Key_A, Qt::Key_I, Qt::Key_U, Qt::Key_E, Qt::Key_O, Qt::Key_K, Qt::Key_S,
                                  Qt::Key_T, Qt::Key_N, Qt::Key_H, Qt::Key_M, Qt::Key_Y, Qt::Key_R, Qt::Key_W,
                                  Qt::Key_G, Qt::Key_Z, Qt::Key_J, Qt::Key_X, Qt::Key_Q, Qt::Key_0, Qt::Key_1,
                                  Qt::Key_6, Qt::Key_9, Qt::Key_Minus, Qt::Key_BracketLeft, Qt::Key_BracketRight,
                                  Qt::Key_Apostrophe, Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Delete,
                                  Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Shift};
  w().optSR[0]->click();
  w().TxtSRCH->setFocus();
  w().TxtSRCH->clear();
  Memory early;
  for (int i = 1; i <= kKeyReleases; ++i) {
    if (w().TxtSRCH->text().size() > 60 || r.percent(2)) w().TxtSRCH->clear();  // as select-all and delete
    const Qt::Key key = r.percent(1) ? Qt::Key_Return : r.pick(kKeys);
    const Qt::KeyboardModifiers mods = r.percent(10) ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::keyClick(w().TxtSRCH, key, mods);
    if (key == Qt::Key_Return) w().TxtSRCH->setFocus();  // back from the list
    if (i % 500 == 0) QCoreApplication::processEvents();  // the label and the box drawn
    if (i == kKeyReleases / 10) {
      early = measure();
      w().optSR[0]->click();
      w().TxtSRCH->setFocus();
    }
  }
  std::printf("soak: %d key releases in %lld ms\n", kKeyReleases, clock.elapsed());
  QVERIFY(boxes_.oks.isEmpty());
  const Memory end = measure();
  QVERIFY(rowCount() > 0);  // the window still searches
  expectNoGrowth("key releases", early, end);
}

// The whole country again and again: each search gives the last one's rows back whole, so the
// process stays as it was after the first, with no help from malloc_trim; and emptying the list
// gives back the memory the rows held.
void SoakTest::repeatedWholeCountry() {
  QElapsedTimer clock;
  clock.start();
  const auto whole = [&] {
    wholeCountry();
    QCoreApplication::processEvents();  // the rows drawn
    return Memory{residentKb(), heapKb()};
  };
  whole();
  const Memory early = whole();
  for (int i = 2; i < kWholeCountryRepeats; ++i) whole();
  const Memory end = whole();
  QVERIFY(boxes_.oks.isEmpty());
  std::printf("soak: %d whole-country searches in %lld ms\n", kWholeCountryRepeats, clock.elapsed());
  expectNoGrowth("whole country", early, end);

  // An empty list: the rows' memory (most of it mapped) is back with the system at once.
  const std::size_t rowsKb = w().ListView1->rows().memoryBytes() / 1024;
  QVERIFY(rowsKb > 10 * 1024);  // the whole country takes room even when stored compactly
  w().ListView1->rows().clearRows();
  const long emptied = residentKb();
  std::printf("soak: whole country held %zu kB of rows; resident %ld kB -> %ld kB when emptied\n", rowsKb,
              end.residentKb, emptied);
#if TELMARO_SOAK_SCALE == 1
  QVERIFY2(end.residentKb - emptied >= long(rowsKb) * 8 / 10, "the rows' memory was not given back");
#endif
}

QTEST_MAIN(SoakTest)
#include "SoakTest.moc"
