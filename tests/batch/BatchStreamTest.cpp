// The batch conversion of a stream: the column proposed from the first records, each record
// written back byte for byte with its added cells, headers, blank records, faulty records written
// back as they were, strict mode, and both encodings.
#include "batch/BatchOutcome.h"
#include "batch/BatchStream.h"
#include "batch/ScriptedEngine.h"
#include "csv/CsvReader.h"
#include "csv/TextCodec.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace telmaro {
namespace {

using test::answer;
using test::townRecord;

// Three addresses the engine decides, one it offers two records for, one postal code.
test::ScriptedEngine engine() {
  test::ScriptedEngine e;
  const AddressCandidate odori = townRecord(1, "0640820", "北海道", "札幌市中央区", "大通西", "（２０～２８丁目）");
  const AddressCandidate odori2 = townRecord(2, "0600042", "北海道", "札幌市中央区", "大通西", "（１～１９丁目）");
  const AddressCandidate shinjuku = townRecord(3, "1600023", "東京都", "新宿区", "西新宿");
  e.answers.insert(QStringLiteral("札幌市中央区大通西25丁目"), answer(AddressLevel::Chome, {odori}, true));
  e.answers.insert(QStringLiteral("大通西"), answer(AddressLevel::Town, {odori, odori2}, false));
  e.answers.insert(QStringLiteral("新宿区西新宿2-8-1"), answer(AddressLevel::Town, {shinjuku}, true));
  e.answers.insert(QStringLiteral("東京都新宿区西新宿"), answer(AddressLevel::Town, {shinjuku}, true));
  e.answers.insert(QStringLiteral("160-0023"), answer(AddressLevel::Code, {shinjuku}, true));
  return e;
}

struct Converted {
  QByteArray out;
  BatchStreamReport report;
  QStringList faults;
};

Converted convert(const QByteArray& in, const BatchStreamOptions& options, const test::ScriptedEngine& e) {
  QByteArray input = in;
  QBuffer source(&input);
  source.open(QIODevice::ReadOnly);
  Converted run;
  QBuffer sink(&run.out);
  sink.open(QIODevice::WriteOnly);
  run.report = convertStream(source, sink, e.resolver(), options, [&](const CsvRecord&, const QString& message) {
    run.faults.append(message);
  });
  return run;
}

QByteArray cp932(const std::string& utf8) {
  std::string out;
  codec::appendCp932(out, utf8);
  return QByteArray::fromStdString(out);
}

TEST(BatchStream, WritesEachRecordAsItWasWithItsCellsAdded) {
  const test::ScriptedEngine e = engine();
  struct Case {
    const char* name;
    std::string in;
    BatchStreamOptions options;
    std::string out;
    int column;
  };
  BatchStreamOptions header;
  header.header = true;
  BatchStreamOptions codes;
  codes.fields = {BatchField::Code, BatchField::Address, BatchField::Candidates};
  BatchStreamOptions tsv;
  tsv.csv.separator = '\t';
  tsv.header = true;
  BatchStreamOptions second;
  second.column = 1;
  const std::vector<Case> cases = {
      {"the address column found, quoting kept, each record's ending kept",
       "\"山田, 太郎\",札幌市中央区大通西25丁目\r\n佐藤,\"大通西\"\n鈴木,どこか\r田中,新宿区西新宿2-8-1", {},
       "\"山田, 太郎\",札幌市中央区大通西25丁目,064-0820,北海道札幌市中央区大通西,chome\r\n"
       "佐藤,\"大通西\",,,town\n鈴木,どこか,,,none\r田中,新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town",
       1},
      {"a header gets the fields' names", "氏名,住所\r\n田中,新宿区西新宿2-8-1\r\n", header,
       "氏名,住所,郵便番号,住所,判定\r\n田中,新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town\r\n", 1},
      {"a column of postal codes gets its addresses", "160-0023\r\n", codes, "160-0023,1600023,東京都新宿区西新宿,1\r\n", 0},
      {"TSV, an added cell quoted for its tab", "住所\t\"a\"\"b\"\n東京都新宿区西新宿\t\n", tsv,
       "住所\t\"a\"\"b\"\t郵便番号\t住所\t判定\n東京都新宿区西新宿\t\t160-0023\t東京都新宿区西新宿\ttown\n", 0},
      {"a blank record in a list of several cells is left as it was", "田中,新宿区西新宿2-8-1\n\n佐藤,大通西\n", {},
       "田中,新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town\n\n佐藤,大通西,,,town\n", 1},
      {"a blank record in a list of one cell is an empty cell", "新宿区西新宿2-8-1\r\n\r\n", {},
       "新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town\r\n,,,none\r\n", 0},
      {"the column named", "新宿区西新宿2-8-1,大通西\n", second, "新宿区西新宿2-8-1,大通西,,,town\n", 1},
      {"a byte-order mark kept", "\xEF\xBB\xBF住所\r\n東京都新宿区西新宿\r\n", header,
       "\xEF\xBB\xBF住所,郵便番号,住所,判定\r\n東京都新宿区西新宿,160-0023,東京都新宿区西新宿,town\r\n", 0},
  };
  for (const Case& c : cases) {
    const Converted run = convert(QByteArray::fromStdString(c.in), c.options, e);
    EXPECT_EQ(run.out.toStdString(), c.out) << c.name;
    EXPECT_EQ(run.report.column, c.column) << c.name;
    EXPECT_TRUE(run.faults.isEmpty()) << c.name;
  }
}

TEST(BatchStream, WritesAddedCellsInTheInputsCodePage) {
  const test::ScriptedEngine e = engine();
  BatchStreamOptions header;
  header.header = true;
  const Converted run = convert(cp932("住所,備考\r\n東京都新宿区西新宿,\"ソ\"\r\n"), header, e);
  EXPECT_EQ(run.report.encoding, TextEncoding::Cp932);
  EXPECT_EQ(run.out, cp932("住所,備考,郵便番号,住所,判定\r\n東京都新宿区西新宿,\"ソ\",160-0023,東京都新宿区西新宿,town\r\n"));
  EXPECT_EQ(run.report.substituted, 0);
}

// A device that cannot seek, as standard input is.
class Pipe : public QIODevice {
 public:
  explicit Pipe(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    const qint64 n = std::min<qint64>(max, bytes_.size() - at_);
    std::memcpy(data, bytes_.constData() + at_, std::size_t(n));
    at_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 at_ = 0;
};

// Whatever is wrong with a record, it is named and written back byte for byte with nothing
// added, between sound records that get their cells as ever.
TEST(BatchStream, FaultyRecordsAreWrittenBackAsTheyWereAndNamed) {
  const test::ScriptedEngine e = engine();
  struct Case {
    const char* name;
    QByteArray faulty;
    QString fault;
    TextEncoding encoding = TextEncoding::Utf8;
  };
  const std::vector<Case> cases = {
      {"fewer cells", "b\n", "record 2: 1 cells where the first record has 2"},
      {"more cells, its own line ending", "c,大通西,x\r\n", "record 2: 3 cells where the first record has 2"},
      {"a quote left open", "d,\"大通西\n", "record 2: a quoted cell is not closed before the end of the input"},
      {"a cell over 1,000,000 bytes", "x," + QByteArray(1'000'001, 'y') + "\n",
       "record 2: cell 2 is longer than 1,000,000 bytes"},
      {"too many cells", QByteArray(20'000, ',') + "\n", "record 2: longer than 16 MiB or more than 16,384 cells"},
      {"a record over 16 MiB", "z," + QByteArray(17 << 20, 'z') + "\r", "record 2: cell 2 is longer than 1,000,000 bytes"},
      // Past the first 8 KiB, where a NUL byte means a binary file.
      {"a NUL byte", "e," + QByteArray(9000, 'q') + QByteArray("\0\n", 2), "record 2: cell 2 holds a NUL byte"},
      {"bytes that are not UTF-8", "f,\xFF\xFE\n", "record 2: cell 2 is not valid UTF-8"},
      {"bytes that are not Shift_JIS", "g,\x81\x20\r\n", "record 2: cell 2 is not valid Shift_JIS (code page 932)",
       TextEncoding::Cp932},
  };
  for (const Case& c : cases) {
    const bool cp = c.encoding == TextEncoding::Cp932;
    const QByteArray sound = cp ? cp932("a,新宿区西新宿2-8-1\n") : QByteArray("a,新宿区西新宿2-8-1\n");
    const QByteArray added = cp ? cp932("a,新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town\n")
                                : QByteArray("a,新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town\n");
    BatchStreamOptions options;
    options.csv.encoding = c.encoding;
    const Converted run = convert(sound + c.faulty + sound, options, e);
    EXPECT_TRUE(run.out == added + c.faulty + added) << c.name << ": " << run.out.size() << " bytes written";
    EXPECT_EQ(run.faults, QStringList{c.fault}) << c.name;
    EXPECT_EQ(run.report.records, 3) << c.name;
    EXPECT_EQ(run.report.written, 3) << c.name;
    EXPECT_EQ(run.report.faulty, 1) << c.name;
    EXPECT_TRUE(run.report.whole()) << c.name;

    BatchStreamOptions strict = options;
    strict.strict = true;
    const Converted stopped = convert(sound + c.faulty + sound, strict, e);
    EXPECT_TRUE(stopped.out == added) << c.name << " (strict)";
    EXPECT_EQ(stopped.faults, QStringList{c.fault}) << c.name << " (strict)";
    EXPECT_TRUE(stopped.report.stopped) << c.name << " (strict)";
    EXPECT_FALSE(stopped.report.whole()) << c.name << " (strict)";
  }
}

// A record too long to hold is copied back from an input that can seek; from a stream it cannot
// be, and its message says that it is left out. An input that is no text at all is not written.
TEST(BatchStream, WhatCannotBeWrittenBackIsSaid) {
  const test::ScriptedEngine e = engine();
  const QByteArray sound = "a,新宿区西新宿2-8-1\n";
  const QByteArray added = "a,新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town\n";
  const QByteArray tooLong = QByteArray(17 << 20, ',') + "\n";
  Pipe pipe(sound + tooLong + sound);
  Converted run;
  QBuffer sink(&run.out);
  sink.open(QIODevice::WriteOnly);
  run.report = convertStream(pipe, sink, e.resolver(), {}, [&](const CsvRecord&, const QString& message) {
    run.faults.append(message);
  });
  EXPECT_TRUE(run.out == added + added);
  EXPECT_EQ(run.faults, QStringList{"record 2: longer than 16 MiB or more than 16,384 cells; it is not written (too "
                                    "long to hold when read from a stream)"});
  EXPECT_EQ(run.report.notWritten, 1);
  EXPECT_FALSE(run.report.whole());

  const Converted binary = convert(QByteArray("PK\x03\x04\0\0", 6), {}, e);
  EXPECT_TRUE(binary.out.isEmpty());
  EXPECT_EQ(binary.faults.size(), 1);
  EXPECT_FALSE(binary.report.whole());
}

TEST(BatchStream, AColumnPastTheListWritesNothing) {
  struct Case {
    const char* name;
    std::optional<int> column, nameColumn;
    bool columnMissing, nameColumnMissing;
  };
  for (const Case& c : {Case{"the address column", 2, std::nullopt, true, false}, Case{"the name column", 1, 2, false, true},
                        Case{"the name column, the address column proposed", std::nullopt, 5, false, true},
                        Case{"both", 3, 2, true, true}}) {
    const test::ScriptedEngine e = engine();
    BatchStreamOptions options;
    options.column = c.column;
    options.nameColumn = c.nameColumn;
    const Converted run = convert("a,新宿区西新宿2-8-1\n", options, e);
    EXPECT_EQ(run.report.columnMissing, c.columnMissing) << c.name;
    EXPECT_EQ(run.report.nameColumnMissing, c.nameColumnMissing) << c.name;
    EXPECT_FALSE(run.report.whole()) << c.name;
    EXPECT_TRUE(run.out.isEmpty()) << c.name;
    EXPECT_TRUE(e.asked.isEmpty()) << c.name;
  }
}

// Each record's name cell goes to the engine beside its address; the proposal of the address
// column reads the cells without names. A name that names an office decides it.
TEST(BatchStream, TheNameColumnGoesToTheEngineBesideTheAddress) {
  test::ScriptedEngine e = engine();
  AddressCandidate office = townRecord(4, "1638001", "東京都", "新宿区", "西新宿２丁目８－１");
  office.business = QStringLiteral("東京都庁");
  const AddressCandidate shinjuku = townRecord(3, "1600023", "東京都", "新宿区", "西新宿");
  AddressAnswer byName = answer(AddressLevel::Business, {office, shinjuku}, true);
  byName.reasons.add(AddressReason::NameMatched);
  e.answers.insert(test::named(u"新宿区西新宿2-8-1", u"東京都庁"), byName);

  BatchStreamOptions options;
  options.nameColumn = 0;
  options.header = true;
  options.fields = {BatchField::CodeHyphen, BatchField::Business, BatchField::Level, BatchField::Reasons};
  const Converted run = convert("施設名,住所\n東京都庁,新宿区西新宿2-8-1\n新宿駅,新宿区西新宿2-8-1\n,新宿区西新宿2-8-1\n", options, e);
  EXPECT_EQ(run.out.toStdString(),
            "施設名,住所,郵便番号,事業所名,判定,判定理由\n"
            "東京都庁,新宿区西新宿2-8-1,163-8001,東京都庁,business,name-matched\n"
            "新宿駅,新宿区西新宿2-8-1,160-0023,,town,\n"
            ",新宿区西新宿2-8-1,160-0023,,town,\n");
  EXPECT_EQ(run.report.column, 1);
  // The proposal's questions (every cell of the first records, the header's too), then each record's.
  ASSERT_EQ(e.askedNames.size(), 8 + 3);
  EXPECT_EQ(e.askedNames.mid(0, 8), QStringList(8, QString()));
  EXPECT_EQ(e.askedNames.mid(8), QStringList({"東京都庁", "新宿駅", ""}));
}

TEST(BatchStream, CountsTheVerdicts) {
  const test::ScriptedEngine e = engine();
  const Converted run = convert("新宿区西新宿2-8-1\n大通西\nどこか\n160-0023\n", {}, e);
  EXPECT_EQ(run.report.verdicts[std::size_t(BatchVerdict::Decided)], 2);
  EXPECT_EQ(run.report.verdicts[std::size_t(BatchVerdict::Several)], 1);
  EXPECT_EQ(run.report.verdicts[std::size_t(BatchVerdict::NotFound)], 1);
}

TEST(ColumnProposal, FindsTheColumnThatReadsAndAHeader) {
  const test::ScriptedEngine e = engine();
  struct Case {
    const char* name;
    std::string in;
    std::optional<bool> header;
    std::optional<int> column;
    bool isHeader;
  };
  const std::vector<Case> cases = {
      {"addresses in the second cell, a header", "氏名,住所,電話\n田中,新宿区西新宿2-8-1,03\n佐藤,大通西,011\n鈴木,どこか,022\n", {}, 1,
       true},
      {"a first record that reads is no header", "田中,新宿区西新宿2-8-1\n佐藤,大通西\n", {}, 1, false},
      {"decided cells outweigh candidates", "大通西,新宿区西新宿2-8-1\n大通西,どこか\n大通西,東京都新宿区西新宿\n", {}, 1, false},
      {"the leftmost of equals", "大通西,大通西\n", {}, 0, false},
      {"a header named keeps its first record out", "新宿区西新宿2-8-1,x\nx,大通西\n", true, 1, true},
      {"nothing reads", "a,b\nc,d\n", {}, std::nullopt, false},
      {"one record", "x,新宿区西新宿2-8-1\n", {}, 1, false},
  };
  for (const Case& c : cases) {
    QByteArray bytes = QByteArray::fromStdString(c.in);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer, {});
    std::vector<CsvRecord> sample;
    CsvRecord r;
    while (reader.next(r)) sample.push_back(r);
    const ColumnProposal p = proposeColumn(sample, e.resolver(), c.header);
    EXPECT_EQ(p.column, c.column) << c.name;
    EXPECT_EQ(p.header, c.isHeader) << c.name;
  }
}

TEST(ColumnProposal, FindsTheNameColumnByItsHeader) {
  struct Case {
    std::vector<QString> header;
    int addressColumn;
    std::optional<int> name;
  };
  const std::vector<Case> cases = {
      {{"番号", "会社名", "住所"}, 2, 1},
      {{"住所", "施設名"}, 0, 1},
      {{"事業所名", "住所"}, 1, 0},
      {{"宛名", "住所"}, 1, 0},
      {{"住所", "法人名"}, 0, 1},
      {{"団体名", "住所"}, 1, 0},
      {{"学校名", "住所"}, 1, 0},
      {{"氏名・名称", "住所"}, 1, 0},
      // a header that ends with one
      {{"住所", "大学名"}, 0, 1},
      {{"施設の名称", "住所"}, 1, 0},
      {{"送付先会社名", "住所"}, 1, 0},
      // blanks and brackets around it
      {{"住所", " 【施設名】　"}, 0, 1},
      {{"\"名称\"", "住所"}, 1, 0},
      // the leftmost of several, the address column passed over
      {{"名称", "会社名", "住所"}, 0, 1},
      {{"名称", "住所", "会社名"}, 1, 0},
      // none: a person's name, a name's kana, a part of the address, no header of a name
      {{"氏名", "住所"}, 1, std::nullopt},
      {{"会社名カナ", "住所"}, 1, std::nullopt},
      {{"市区町村名称", "住所", "電話"}, 1, std::nullopt},
      {{"住所", "電話", "備考"}, 0, std::nullopt},
      {{}, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(proposeNameColumn(c.header, c.addressColumn), c.name)
        << QStringList(c.header.begin(), c.header.end()).join(u',').toStdString();
  }
}

}  // namespace
}  // namespace telmaro
