// The batch conversion of a stream: the column proposed from the first records, each record
// written back byte for byte with its added cells, headers, blank and faulty records, strict
// mode, and both encodings.
#include "batch/BatchOutcome.h"
#include "batch/BatchStream.h"
#include "batch/ScriptedEngine.h"
#include "csv/CsvReader.h"
#include "csv/TextCodec.h"

#include <QBuffer>

#include <gtest/gtest.h>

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

TEST(BatchStream, FaultyRecordsAreNamedAndLeftOut) {
  const test::ScriptedEngine e = engine();
  const QByteArray in = "a,新宿区西新宿2-8-1\nb\nc,大通西,x\nd,\"大通西\n";
  const Converted run = convert(in, {}, e);
  EXPECT_EQ(run.out.toStdString(), "a,新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town\n");
  EXPECT_EQ(run.faults, QStringList({"record 2: 1 cells where the first record has 2",
                                     "record 3: 3 cells where the first record has 2",
                                     "record 4: a quoted cell is not closed before the end of the input"}));
  EXPECT_EQ(run.report.records, 4);
  EXPECT_EQ(run.report.written, 1);
  EXPECT_EQ(run.report.faulty, 3);
  EXPECT_FALSE(run.report.stopped);

  BatchStreamOptions strict;
  strict.strict = true;
  const Converted stopped = convert(in, strict, e);
  EXPECT_EQ(stopped.out, run.out);
  EXPECT_EQ(stopped.faults.size(), 1);
  EXPECT_TRUE(stopped.report.stopped);
  EXPECT_EQ(stopped.report.records, 2);
}

TEST(BatchStream, AColumnPastTheListWritesNothing) {
  const test::ScriptedEngine e = engine();
  BatchStreamOptions third;
  third.column = 2;
  const Converted run = convert("a,新宿区西新宿2-8-1\n", third, e);
  EXPECT_TRUE(run.report.columnMissing);
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_TRUE(e.asked.isEmpty());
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

}  // namespace
}  // namespace telmaro
