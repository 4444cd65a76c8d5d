// address_answers: every field of the address engine's answers for a large and varied set of
// texts, written to a file, so that a change made for speed can be shown to change no answer
// (the file before and after must be byte-identical). Also a fixed loop of resolves to count
// instructions under valgrind, and the heap the index holds.
//
//   address_answers [--db FILE] --out FILE [TEXTS...]
//       resolves the 100,000 benchmark lines; every record's stored address with and without
//       the prefecture and municipality; every town name with chome, block and floor numbers
//       taken from its note, in digits and in kanji, with 大字, with a 〒 code that agrees and
//       one that does not, with a street direction before and after; and each TEXTS argument:
//       a file, one text a line, or a directory, one text a file (a fuzz corpus). One line an
//       answer; a candidate's texts are written the first time its id is offered and checked
//       against that on every later offer.
//   address_answers [--db FILE] --loop N [--rounds R]
//       resolves the first N benchmark lines once (R times), and says how long the build took,
//       how many bytes of heap the index holds and how much the process's resident memory grew
//       with it, and, with --rounds, the least and the median processor time of a round.
//
// The database is --db FILE, or TELMARO.MDB in the build directory.
#include "AddressLines.h"
#include "ProcessMemory.h"
#include "address/AddressIndex.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace telmaro {
namespace {

std::size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A text on one line of the file: breaks, tabs and backslashes escaped; a null QString as ∅.
std::string field(const QString& s) {
  if (s.isNull()) return "∅";
  std::string out;
  for (char c : s.toStdString()) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// This thread's processor time in milliseconds.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

std::string optional(const std::optional<QString>& s) { return s ? field(*s) : "-"; }

std::string candidateFields(const AddressCandidate& c) {
  std::string out = std::to_string(c.id);
  for (const QString* s : {&c.code, &c.prefecture, &c.city, &c.town, &c.note, &c.business, &c.prefectureKana,
                           &c.cityKana, &c.townKana, &c.businessKana}) {
    out += '\t' + field(*s);
  }
  return out + '\t' + std::to_string(c.cityCode);
}

class Writer {
 public:
  explicit Writer(const char* path) : out_(path, std::ios::binary) {}
  bool ok() const { return bool(out_); }

  void write(const AddressIndex& index, const QString& text) {
    const AddressAnswer a = index.resolve(text);
    out_ << field(text) << '\t' << addressLevelName(a.level).toStdString() << '\t' << optional(a.code) << '\t'
         << optional(a.givenCode) << '\t' << (a.givenCodeDisagrees ? "disagrees" : "") << '\t' << field(a.read.prefecture)
         << '|' << field(a.read.city) << '|' << field(a.read.town) << '|' << field(a.read.chome) << '|'
         << field(a.read.rest) << '\t';
    for (const AddressCandidate& c : a.candidates) out_ << c.id << ' ';
    out_ << '\n';
    for (const AddressCandidate& c : a.candidates) {
      std::string fields = candidateFields(c);
      auto [it, fresh] = seen_.try_emplace(c.id, fields);
      if (fresh) {
        out_ << "\tcandidate " << fields << '\n';
      } else if (it->second != fields) {
        out_ << "\tMISMATCH " << fields << '\n';
      }
    }
    ++count_;
  }
  std::size_t count() const { return count_; }

 private:
  std::ofstream out_;
  std::map<qint64, std::string> seen_;
  std::size_t count_ = 0;
};

// The loop counted under valgrind: each line resolved and its answer let go, as the benchmark does.
[[gnu::noinline]] std::size_t resolveLines(const AddressIndex& index, const std::vector<QString>& lines) {
  std::size_t decided = 0;
  for (const QString& line : lines) decided += index.resolve(line).code.has_value();
  return decided;
}

// The numbers a note writes, in its own digits: （１～１９丁目） gives 1 and 19.
std::vector<int> noteNumbers(const QString& note) {
  std::vector<int> out;
  int n = -1;
  for (QChar c : note + u' ') {
    const char16_t u = c.unicode();
    const int digit = u >= u'0' && u <= u'9' ? u - u'0' : u >= u'０' && u <= u'９' ? u - u'０' : -1;
    if (digit >= 0) {
      n = (n < 0 ? 0 : n * 10) + digit;
    } else if (n >= 0) {
      out.push_back(n);
      n = -1;
    }
  }
  return out;
}

// Up to 9999 in kanji numerals as people write them: 二十五, 千二百三.
QString kanjiNumber(int n) {
  static const char16_t* digits = u"〇一二三四五六七八九";
  if (n == 0) return QStringLiteral("〇");
  QString out;
  const char16_t units[] = {u'千', u'百', u'十'};
  const int values[] = {1000, 100, 10};
  for (int i = 0; i < 3; ++i) {
    const int d = n / values[i] % 10;
    if (!d) continue;
    if (d > 1) out += QChar(digits[d]);
    out += QChar(units[i]);
  }
  if (n % 10) out += QChar(digits[n % 10]);
  return out;
}

// The texts made from the records of the database.
std::vector<QString> recordTexts(const QString& path) {
  std::vector<QString> texts;
  Connection conn;
  if (conn.open(path)) return texts;
  auto rs = conn.execute(QStringLiteral(
      "SELECT 新郵便番号, 都道府県名漢字, 市区町村名漢字, coalesce(町域名漢字, ''), coalesce(コメント漢字, ''), "
      "会社名漢字 IS NOT NULL FROM ZIPDATA ORDER BY id"));
  std::size_t k = 0;
  for (; rs && !rs->eof(); rs->moveNext(), ++k) {
    const QString code = *rs->value(0), pref = *rs->value(1), city = *rs->value(2), town = *rs->value(3),
                  note = *rs->value(4);
    const bool office = *rs->value(5) == u"1";
    texts.push_back(pref + city + town);
    texts.push_back(city + town);
    if (office || k % 3 == 0) texts.push_back(town);
    if (office) continue;
    const std::vector<int> numbers = noteNumbers(note);
    const bool chome = note.contains(u"丁目"), floor = note.contains(u'階');
    for (std::size_t i = 0; i < numbers.size() && i < 2; ++i) {
      const int n = i == 0 ? numbers.front() : numbers.back();
      const QString digits = QString::number(n);
      if (floor) {
        texts.push_back(city + town + digits + u'階');
        texts.push_back(city + town + QStringLiteral("地下") + digits + u'階');
      } else if (chome) {
        texts.push_back(city + town + digits + QStringLiteral("丁目2-3"));
        texts.push_back(pref + city + town + kanjiNumber(n) + QStringLiteral("丁目五番地"));
        texts.push_back(city + town + digits + QStringLiteral("-12-1 ビル3階"));
      } else {
        texts.push_back(city + town + digits + QStringLiteral("番地"));
        texts.push_back(city + town + digits + u'-' + QString::number(n + 1));
        texts.push_back(city + town + kanjiNumber(n) + QStringLiteral("番地の二"));
      }
    }
    if (numbers.empty()) {
      texts.push_back(city + town + QStringLiteral("1丁目2-3"));
      texts.push_back(city + town + QStringLiteral("123"));
    }
    if (!note.isEmpty() && !numbers.size()) texts.push_back(city + town + note.mid(1, note.indexOf(u'、') - 1));
    if (note.contains(u'通')) {
      // A street direction before the town and after it.
      qsizetype end = note.indexOf(u'、');
      if (end < 0) end = note.size() - 1;
      const QString direction = note.mid(1, end - 1);
      texts.push_back(city + direction + town);
      texts.push_back(city + town + direction);
    }
    if (k % 7 == 0) texts.push_back(city + QStringLiteral("大字") + town + QStringLiteral("5"));
    if (k % 11 == 0) texts.push_back(u'〒' + code.left(3) + u'-' + code.mid(3) + u' ' + pref + city + town);
    if (k % 37 == 0) texts.push_back(QStringLiteral("〒1000001 ") + city + town + QStringLiteral("2-1"));
    if (k % 13 == 0) texts.push_back(code.left(3 + int(k % 5)));
  }
  return texts;
}

void readTexts(const QString& path, std::vector<QString>& texts) {
  const QFileInfo info(path);
  if (info.isDir()) {
    QDir dir(path);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
      QFile f(dir.filePath(name));
      if (f.open(QIODevice::ReadOnly)) texts.push_back(QString::fromUtf8(f.readAll()));
    }
    return;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) texts.push_back(line);
}

}  // namespace
}  // namespace telmaro

int main(int argc, char** argv) {
  using namespace telmaro;
  QString db = QStringLiteral(TELMARO_BENCH_DB);
  const char* out = nullptr;
  int loop = -1;
  int rounds = 1;
  std::vector<QString> extra;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--db") && i + 1 < argc) {
      db = QString::fromLocal8Bit(argv[++i]);
    } else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--loop") && i + 1 < argc) {
      loop = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      extra.push_back(QString::fromLocal8Bit(argv[i]));
    }
  }
  if (!out && loop < 0) {
    std::fprintf(stderr, "usage: address_answers [--db FILE] (--out FILE [TEXTS...] | --loop N)\n");
    return 2;
  }
  const std::vector<QString> lines = bench::addressLines(db, loop >= 0 ? loop : 100'000);
  const std::size_t heapBefore = heapInUse();
  const long residentBefore = bench::statusKb("VmRSS:");
  const auto t0 = std::chrono::steady_clock::now();
  std::shared_ptr<const AddressIndex> index;
  {
    Connection conn;
    if (conn.open(db)) {
      std::fprintf(stderr, "cannot open %s\n", qPrintable(db));
      return 1;
    }
    auto built = AddressIndex::build(conn);
    if (!built) {
      std::fprintf(stderr, "%s\n", qPrintable(built.error().description));
      return 1;
    }
    index = *built;
  }
  const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const std::size_t heapAfter = heapInUse();
  const long residentAfter = bench::statusKb("VmRSS:");
  if (loop >= 0) {
    std::size_t decided = 0;
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
      const double t0 = threadMs();
      decided = resolveLines(*index, lines);
      ms.push_back(threadMs() - t0);
    }
    std::sort(ms.begin(), ms.end());
    if (rounds > 1) std::printf("round_ms least %.1f median %.1f\n", ms.front(), ms[ms.size() / 2]);
    std::printf("build_ms %.1f index_heap_bytes %zu index_resident_kB %ld lines %zu decided %zu\n", buildMs,
                heapAfter - heapBefore, residentAfter - residentBefore, lines.size(), decided);
    return 0;
  }
  Writer writer(out);
  if (!writer.ok()) {
    std::fprintf(stderr, "cannot write %s\n", out);
    return 1;
  }
  for (const QString& line : lines) writer.write(*index, line);
  for (const QString& text : recordTexts(db)) writer.write(*index, text);
  std::vector<QString> texts;
  for (const QString& path : extra) readTexts(path, texts);
  for (const QString& text : texts) writer.write(*index, text);
  std::printf("%zu answers written to %s\n", writer.count(), out);
  return 0;
}
