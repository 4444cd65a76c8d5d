// Reading CSV and TSV in the forms spreadsheet programs write, in UTF-8 and in code page 932:
// the cells of each record, its own line ending, the faults and reading on after them, and
// every untouched record written back byte for byte.
#include "csv/CsvFaults.h"
#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"
#include "csv/TextCodec.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmaro {
namespace {

QByteArray cp932(const std::string& utf8) {
  std::string out;
  EXPECT_EQ(codec::appendCp932(out, utf8), 0) << utf8;
  return QByteArray::fromStdString(out);
}

std::vector<CsvRecord> readAll(const QByteArray& bytes, const CsvOptions& options, TextEncoding* encoding = nullptr,
                               bool* bom = nullptr) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  CsvReader reader(buffer, options);
  std::vector<CsvRecord> records;
  CsvRecord record;
  while (reader.next(record)) records.push_back(record);
  if (encoding) *encoding = reader.encoding();
  if (bom) *bom = reader.hadByteOrderMark();
  return records;
}

std::string cellsOf(const CsvRecord& r) {
  std::string s;
  for (const QString& c : r.cells) s += "[" + c.toStdString() + "]";
  return s;
}

std::string printable(const QByteArray& bytes) { return testing::PrintToString(bytes.toStdString()); }

struct Form {
  const char* name;
  std::string text;                 // UTF-8; the same text is also read in code page 932
  char separator;
  std::vector<std::string> cells;   // each record's cells, as cellsOf writes them
  std::vector<std::string> endings;
  std::vector<long> lines;          // the line each record begins on; empty: 1, 2, 3, ...
};

const std::vector<Form> kForms = {
    {"LF", "住所,名前\n東京都新宿区西新宿2-8-1,都庁\n", ',',
     {"[住所][名前]", "[東京都新宿区西新宿2-8-1][都庁]"}, {"\n", "\n"}, {}},
    {"CRLF, last record without a line ending", "郵便番号,住所\r\n064-0820,札幌市中央区大通西", ',',
     {"[郵便番号][住所]", "[064-0820][札幌市中央区大通西]"}, {"\r\n", ""}, {}},
    {"a lone CR", "北海道,札幌\r青森県,青森\r", ',', {"[北海道][札幌]", "[青森県][青森]"}, {"\r", "\r"}, {}},
    {"each record its own ending", "a,b\r\nc,d\ne,f\rg,h", ',',
     {"[a][b]", "[c][d]", "[e][f]", "[g][h]"}, {"\r\n", "\n", "\r", ""}, {}},
    {"separators and doubled quotes in quotes", "\"大通西,25丁目\",\"ビル\"\"A\"\"棟\"\r\n", ',',
     {"[大通西,25丁目][ビル\"A\"棟]"}, {"\r\n"}, {}},
    {"line breaks in quotes", "\"東京都\r\n新宿区\",\"a\nb\rc\"\r\n次,行\r\n", ',',
     {"[東京都\r\n新宿区][a\nb\rc]", "[次][行]"}, {"\r\n", "\r\n"}, {1, 5}},
    {"empty cells, a trailing separator, an empty quoted cell", ",,\n\"\",x,\n", ',',
     {"[][][]", "[][x][]"}, {"\n", "\n"}, {}},
    {"text after a closing quote, a quote in a bare cell", "\"大通\"西,5\"階\n", ',', {"[大通西][5\"階]"}, {"\n"}, {}},
    {"a blank record among others", "a,b\r\n\r\nc,d\r\n", ',', {"[a][b]", "", "[c][d]"}, {"\r\n", "\r\n", "\r\n"}, {}},
    {"a backslash as a second byte before a quote", "\"ソ\",表\n\"能\",\"予\"\n", ',',
     {"[ソ][表]", "[能][予]"}, {"\n", "\n"}, {}},
    {"TSV as a spreadsheet copies it", "住所\t備考\n\"東京都\t新宿区\"\t\"二\n行\"\n港区,芝浦\t\n", '\t',
     {"[住所][備考]", "[東京都\t新宿区][二\n行]", "[港区,芝浦][]"}, {"\n", "\n", "\n"}, {1, 2, 4}},
};

TEST(CsvReader, ReadsTheFormsSpreadsheetsWriteInBothEncodings) {
  for (const Form& f : kForms) {
    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Cp932}) {
      const bool utf8 = encoding == TextEncoding::Utf8;
      const QByteArray input = utf8 ? QByteArray::fromStdString(f.text) : cp932(f.text);
      const std::string name = std::string(f.name) + (utf8 ? " (UTF-8)" : " (CP932)");
      TextEncoding told{};
      const std::vector<CsvRecord> records = readAll(input, {f.separator, std::nullopt}, &told);
      ASSERT_EQ(records.size(), f.cells.size()) << name;
      if (QByteArray::fromStdString(f.text) != cp932(f.text)) {
        EXPECT_EQ(told, encoding) << name;
      }
      QByteArray again;
      for (std::size_t k = 0; k < records.size(); ++k) {
        const CsvRecord& r = records[k];
        EXPECT_EQ(r.fault, CsvFault::None) << name << " record " << k + 1;
        EXPECT_EQ(r.number, long(k + 1)) << name;
        EXPECT_EQ(r.line, f.lines.empty() ? long(k + 1) : f.lines[k]) << name << " record " << k + 1;
        EXPECT_EQ(cellsOf(r), f.cells[k]) << name << " record " << k + 1;
        EXPECT_EQ(r.lineEnding.toStdString(), f.endings[k]) << name << " record " << k + 1;
        EXPECT_EQ(r.offset, again.size()) << name << " record " << k + 1;
        EXPECT_EQ(r.size, r.bytes.size() + r.lineEnding.size()) << name << " record " << k + 1;
        again += r.bytes + r.lineEnding;
      }
      EXPECT_EQ(again, input) << name << ": " << printable(again);
    }
  }
}

TEST(CsvReader, AddedCellsFollowEachRecordsOwnBytes) {
  // Every record keeps its quoting and its line ending; the added cells come before the ending,
  // quoted only where needed, in the input's encoding.
  const std::string text = "\"住所\",x\r\n\"大通西\"\"A\"\"\",y\na,b";
  const std::vector<QString> added = {QStringLiteral("064-0820"), QStringLiteral("大通西,2"), QString()};
  for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Cp932}) {
    const bool utf8 = encoding == TextEncoding::Utf8;
    const QByteArray input = utf8 ? QByteArray::fromStdString(text) : cp932(text);
    CsvWriter writer(',', encoding);
    QByteArray out;
    for (const CsvRecord& r : readAll(input, {})) writer.appendRecord(out, r, added);
    const std::string expected =
        "\"住所\",x,064-0820,\"大通西,2\",\r\n\"大通西\"\"A\"\"\",y,064-0820,\"大通西,2\",\na,b,064-0820,\"大通西,2\",";
    EXPECT_EQ(out, utf8 ? QByteArray::fromStdString(expected) : cp932(expected)) << printable(out);
  }
}

TEST(CsvReader, TellsTheEncoding) {
  struct Case {
    const char* name;
    QByteArray bytes;
    TextEncoding encoding;
    bool bom;
    std::string firstCells;
  };
  const QByteArray ascii = "code,name\r\n";
  const std::vector<Case> cases = {
      {"a byte-order mark", "\xEF\xBB\xBF住所,x\r\n", TextEncoding::Utf8, true, "[住所][x]"},
      {"a second mark, the first cell's own", "\xEF\xBB\xBF\xEF\xBB\xBF" "a\n", TextEncoding::Utf8, true,
       "[\xEF\xBB\xBF" "a]"},
      {"a byte-order mark before ASCII only", "\xEF\xBB\xBF" "a,b\r\n", TextEncoding::Utf8, true, "[a][b]"},
      {"UTF-8", "住所\n北海道\n", TextEncoding::Utf8, false, "[住所]"},
      {"code page 932", cp932("住所\n北海道\n"), TextEncoding::Cp932, false, "[住所]"},
      {"half-width kana in code page 932", cp932("ｼﾞｭｳｼｮ\n"), TextEncoding::Cp932, false, "[ｼﾞｭｳｼｮ]"},
      {"ASCII only", ascii, TextEncoding::Utf8, false, "[code][name]"},
      {"more lines of UTF-8 than not", "北海道\n青森県\n\xFF\n", TextEncoding::Utf8, false, "[北海道]"},
      {"code page 932 after 2 MiB of ASCII", ascii.repeated(200'000) + cp932("東京都,都庁\r\n"), TextEncoding::Cp932,
       false, "[code][name]"},
  };
  for (const Case& c : cases) {
    TextEncoding told{};
    bool bom = false;
    const std::vector<CsvRecord> records = readAll(c.bytes, {}, &told, &bom);
    ASSERT_FALSE(records.empty()) << c.name;
    EXPECT_EQ(told, c.encoding) << c.name;
    EXPECT_EQ(bom, c.bom) << c.name;
    EXPECT_EQ(cellsOf(records.front()), c.firstCells) << c.name;
    QByteArray again = c.bom ? CsvWriter::byteOrderMark() : QByteArray();
    for (const CsvRecord& r : records) again += r.bytes + r.lineEnding;
    EXPECT_TRUE(again == c.bytes) << c.name;
  }
  // The last of those, its Japanese record decoded right.
  const std::vector<CsvRecord> tail = readAll(cases.back().bytes, {});
  EXPECT_EQ(cellsOf(tail.back()), "[東京都][都庁]");

  // A named encoding is taken as named, even where the bytes would tell the other.
  const std::vector<CsvRecord> named = readAll(cp932("ｱ"), {',', TextEncoding::Utf8});
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].fault, CsvFault::NotText);
  EXPECT_EQ(cellsOf(readAll("東京", {',', TextEncoding::Cp932})[0]), "[譚ｱ莠ｬ]");
}

// A device that cannot seek, as standard input is: it gives out its bytes a few at a time.
class Trickle : public QIODevice {
 public:
  explicit Trickle(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    const qint64 n = std::min<qint64>({max, 7, bytes_.size() - at_});
    std::memcpy(data, bytes_.constData() + at_, std::size_t(n));
    at_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 at_ = 0;
};

TEST(CsvReader, AStreamOfAsciiFirstIsSettledByItsFirstOtherRecord) {
  const QByteArray ascii = QByteArray("0640820,x\n").repeated(120'000);  // past the first MiB
  const QByteArray input = ascii + cp932("東京都,都庁\n") + "\"quoted\r\nbreak\",y\r";
  Trickle stream(input);
  CsvReader reader(stream, {});
  CsvRecord record;
  QByteArray again;
  std::vector<CsvRecord> last;
  while (reader.next(record)) {
    EXPECT_EQ(record.fault, CsvFault::None) << record.number;
    again += record.bytes + record.lineEnding;
    last.push_back(record);
    if (last.size() > 2) last.erase(last.begin());
  }
  EXPECT_EQ(reader.encoding(), TextEncoding::Cp932);
  EXPECT_EQ(cellsOf(last[0]), "[東京都][都庁]");
  EXPECT_EQ(cellsOf(last[1]), "[quoted\r\nbreak][y]");
  EXPECT_EQ(last[1].number, 120'002);
  EXPECT_TRUE(again == input);
}

struct Expect {
  CsvFault fault;
  int detail;
  std::string cells;  // for a sound or ragged record
  bool held = true;   // its bytes and line ending are the input's, so that it can be written back
};

TEST(CsvReader, FaultyRecordsAreNamedAndTheRestIsRead) {
  struct Case {
    const char* name;
    QByteArray bytes;
    CsvOptions options;
    std::vector<Expect> records;
  };
  const QByteArray longCell(1'000'001, 'x');
  const QByteArray text(9000, 't');  // past the first bytes where a NUL means a binary file
  const std::vector<Case> cases = {
      {"ragged both ways", "a,b\n1\n1,2,3\nx,y\n", {},
       {{CsvFault::None, 0, "[a][b]"}, {CsvFault::Ragged, 2, "[1]"}, {CsvFault::Ragged, 2, "[1][2][3]"},
        {CsvFault::None, 0, "[x][y]"}}},
      {"an unterminated quote ends at its line break", "a,b\n\"x,y\nc,d\r\n", {},
       {{CsvFault::None, 0, "[a][b]"}, {CsvFault::UnterminatedQuote, 0, ""}, {CsvFault::None, 0, "[c][d]"}}},
      {"an unterminated quote on the last line", "a,b\nc,\"d", {},
       {{CsvFault::None, 0, "[a][b]"}, {CsvFault::UnterminatedQuote, 0, ""}}},
      {"a bare cell over 1,000,000 bytes", "a,b\nx," + longCell + "\nc,d\n", {},
       {{CsvFault::None, 0, "[a][b]"}, {CsvFault::CellTooLong, 2, ""}, {CsvFault::None, 0, "[c][d]"}}},
      {"a quoted cell over 1,000,000 bytes, line breaks in it", "a,b\n\"" + longCell + "\n,\"\"" + longCell +
       "\",z\nc,d\n", {},
       {{CsvFault::None, 0, "[a][b]"}, {CsvFault::CellTooLong, 1, ""}, {CsvFault::None, 0, "[c][d]"}}},
      {"a cell of exactly 1,000,000 bytes", "a\n" + QByteArray(1'000'000, 'y') + "\n", {},
       {{CsvFault::None, 0, "[a]"}, {CsvFault::None, 0, "[" + std::string(1'000'000, 'y') + "]"}}},
      {"too many cells", "a\n" + QByteArray(20'000, ',') + "\nb\n", {},
       {{CsvFault::None, 0, "[a]"}, {CsvFault::RecordTooLong, 0, ""}, {CsvFault::None, 0, "[b]"}}},
      {"a record over 16 MiB is not held", "a\n" + QByteArray(17 << 20, ',') + "\r\nb\n", {},
       {{CsvFault::None, 0, "[a]"}, {CsvFault::RecordTooLong, 0, "", false}, {CsvFault::None, 0, "[b]"}}},
      {"a cell over 1,000,000 bytes in a record over 16 MiB", "a\n" + longCell + QByteArray(17 << 20, 'y') + "\nb\n", {},
       {{CsvFault::None, 0, "[a]"}, {CsvFault::CellTooLong, 1, "", false}, {CsvFault::None, 0, "[b]"}}},
      {"an unterminated quote over 16 MiB runs to the end", "a\n\"" + QByteArray(17 << 20, '\n'), {},
       {{CsvFault::None, 0, "[a]"}, {CsvFault::UnterminatedQuote, 0, "", false}}},
      {"a NUL byte further on", text + QByteArray("\nx,\0y\nz\n", 8), {},
       {{CsvFault::None, 0, "[" + text.toStdString() + "]"}, {CsvFault::NotText, 2, ""}, {CsvFault::None, 0, "[z]"}}},
      {"invalid UTF-8 in a UTF-8 file", "東京,x\n大阪,\xFF\n名古屋,y\n", {},
       {{CsvFault::None, 0, "[東京][x]"}, {CsvFault::NotText, 2, ""}, {CsvFault::None, 0, "[名古屋][y]"}}},
      {"invalid code page 932", cp932("東京,x\n") + "\x81\x20,y\n", {',', TextEncoding::Cp932},
       {{CsvFault::None, 0, "[東京][x]"}, {CsvFault::NotText, 1, ""}}},
  };
  for (const Case& c : cases) {
    const std::vector<CsvRecord> records = readAll(c.bytes, c.options);
    ASSERT_EQ(records.size(), c.records.size()) << c.name;
    qint64 at = 0;  // every byte is some record's, also those a fault dropped
    for (const CsvRecord& r : records) {
      EXPECT_EQ(r.offset, at) << c.name << " record " << r.number;
      at += r.size;
    }
    EXPECT_EQ(at, c.bytes.size()) << c.name;
    for (std::size_t k = 0; k < records.size(); ++k) {
      EXPECT_EQ(records[k].fault, c.records[k].fault) << c.name << " record " << k + 1;
      EXPECT_EQ(records[k].faultDetail, c.records[k].detail) << c.name << " record " << k + 1;
      if (c.records[k].cells.size() < 100) {
        EXPECT_EQ(cellsOf(records[k]), c.records[k].cells) << c.name;
      }
      EXPECT_EQ(records[k].number, long(k + 1)) << c.name;
      EXPECT_EQ(csvFaultMessage(records[k], TextEncoding::Utf8).isEmpty(), records[k].sound()) << c.name;
      EXPECT_EQ(records[k].held(), c.records[k].held) << c.name << " record " << k + 1;
      if (records[k].held()) {
        EXPECT_TRUE(records[k].bytes + records[k].lineEnding == c.bytes.mid(records[k].offset, records[k].size))
            << c.name << " record " << k + 1;
      }
    }
  }
}

TEST(CsvReader, SaysWhereTheFaultIs) {
  const std::vector<CsvRecord> records = readAll("a,b\n\"x\ny\",z\n1\n", {});
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(csvFaultMessage(records[2], TextEncoding::Utf8), "record 3 (line 4): 1 cells where the first record has 2");
  EXPECT_EQ(csvFaultText(records[2], TextEncoding::Utf8), "3 行目（ファイルの 4 行目）: 列の数が 1 です（1 行目は 2）");
}

TEST(CsvReader, AnInputThatIsNotTextGivesOneFaultAndNothingMore) {
  struct Case {
    const char* name;
    QByteArray bytes;
    NotTextCause cause;
  };
  const std::vector<Case> cases = {
      {"a spreadsheet's own file", QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + "[Content_Types].xml", NotTextCause::NulByte},
      {"UTF-16 with its mark", QByteArray("\xFF\xFE\x4F\x4E\x2C\x00", 6), NotTextCause::Utf16},
      {"UTF-16 without it", QByteArray("a\0,\0b\0\r\0\n\0", 10), NotTextCause::NulByte},
  };
  for (const Case& c : cases) {
    const std::vector<CsvRecord> records = readAll(c.bytes, {});
    ASSERT_EQ(records.size(), 1u) << c.name;
    EXPECT_EQ(records[0].fault, CsvFault::NotText) << c.name;
    EXPECT_TRUE(records[0].wholeInput) << c.name;
    EXPECT_EQ(records[0].notText, c.cause) << c.name;
  }
  EXPECT_TRUE(readAll("", {}).empty());
}

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
  struct Case {
    char separator;
    QString cell;
    std::string written;
  };
  const std::vector<Case> cases = {
      {',', QStringLiteral("064-0820"), "064-0820"},
      {',', QString(), ""},
      {',', QStringLiteral("大通西,25"), "\"大通西,25\""},
      {',', QStringLiteral("ビル\"A\"棟"), "\"ビル\"\"A\"\"棟\""},
      {',', QStringLiteral("二\n行"), "\"二\n行\""},
      {',', QStringLiteral("a\rb"), "\"a\rb\""},
      {',', QStringLiteral("a\tb"), "a\tb"},
      {'\t', QStringLiteral("a\tb"), "\"a\tb\""},
      {'\t', QStringLiteral("a,b"), "a,b"},
      {',', QStringLiteral(" 先頭と末尾の空白 "), " 先頭と末尾の空白 "},
  };
  for (const Case& c : cases) {
    CsvWriter writer(c.separator, TextEncoding::Utf8);
    QByteArray out;
    writer.appendCell(out, c.cell);
    EXPECT_EQ(out.toStdString(), c.written) << c.cell.toStdString();
  }
  CsvWriter writer(',', TextEncoding::Cp932);
  QByteArray out;
  writer.appendCells(out, std::vector<QString>{QStringLiteral("北海道"), QStringLiteral("😀,")});
  EXPECT_EQ(out, cp932("北海道,\"") + "\x81\xAC,\"");
  EXPECT_EQ(writer.substituted(), 1);
}

}  // namespace
}  // namespace telmaro
