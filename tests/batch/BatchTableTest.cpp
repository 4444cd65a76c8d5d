// The batch window's table: a list read whole, converted in chunks, a person's choices, and the
// result copied as tab-separated text or saved in the input's form or as UTF-8 for spreadsheets.
#include "batch/BatchStream.h"
#include "batch/BatchTable.h"
#include "batch/ScriptedEngine.h"
#include "csv/TextCodec.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <mutex>

namespace telmaro {
namespace {

using test::answer;
using test::townRecord;

const AddressCandidate kOdori = townRecord(1, "0640820", "北海道", "札幌市中央区", "大通西", "（２０～２８丁目）");
const AddressCandidate kOdori2 = townRecord(2, "0600042", "北海道", "札幌市中央区", "大通西", "（１～１９丁目）");
const AddressCandidate kShinjuku = townRecord(3, "1600023", "東京都", "新宿区", "西新宿");

test::ScriptedEngine engine() {
  test::ScriptedEngine e;
  e.answers.insert(QStringLiteral("札幌市中央区大通西25丁目"), answer(AddressLevel::Chome, {kOdori}, true));
  e.answers.insert(QStringLiteral("大通西"), answer(AddressLevel::Town, {kOdori, kOdori2}, false));
  e.answers.insert(QStringLiteral("新宿区西新宿2-8-1"), answer(AddressLevel::Town, {kShinjuku}, true));
  return e;
}

QByteArray cp932(const std::string& utf8) {
  std::string out;
  codec::appendCp932(out, utf8);
  return QByteArray::fromStdString(out);
}

// The table of bytes, converted over column with the header as said.
BatchTable converted(const QByteArray& bytes, char separator, int column, bool header, const test::ScriptedEngine& e) {
  BatchTable table;
  table.setInput(readBatchInput(bytes, {separator, std::nullopt}));
  table.beginRun({column, -1, header});
  std::atomic<bool> cancel{false};
  EXPECT_TRUE(convertBatch(*table.input(), {column, -1, header}, e.resolver(), cancel,
                           [&](BatchChunk&& chunk) { table.apply(std::move(chunk)); }, 2));
  EXPECT_TRUE(table.complete());
  return table;
}

const std::vector<BatchField> kFields = {BatchField::CodeHyphen, BatchField::Address, BatchField::Level};

// A block as a spreadsheet copies it: a header, a quoted cell with a tab and one with a line
// break, a blank row, a ragged row, rows without the last line ending.
const QByteArray kPasted =
    "氏名\t住所\r\n\"山田\t太郎\"\t札幌市中央区大通西25丁目\r\n\"佐藤\n花子\"\t大通西\r\n\r\n鈴木\r\n田中\t新宿区西新宿2-8-1";

TEST(BatchTable, CopiesTheResultAsASpreadsheetPastesIt) {
  const BatchTable table = converted(kPasted, '\t', 1, true, engine());
  EXPECT_EQ(table.tabSeparated(kFields).toStdString(),
            "氏名\t住所\t郵便番号\t住所\t判定\r\n"
            "\"山田\t太郎\"\t札幌市中央区大通西25丁目\t064-0820\t北海道札幌市中央区大通西\tchome\r\n"
            "\"佐藤\n花子\"\t大通西\t\t\ttown\r\n"
            "\r\n"
            "鈴木\r\n"
            "田中\t新宿区西新宿2-8-1\t160-0023\t東京都新宿区西新宿\ttown");
  const std::array<int, 6> counts = {2, 0, 1, 0, 0, 1};
  EXPECT_EQ(table.counts(), counts);
  // The preview names the faulty row's level; nothing else is added to it.
  EXPECT_EQ(table.fieldText(4, BatchField::Level), "error");
  EXPECT_EQ(table.fieldText(4, BatchField::CodeHyphen), "");
}

// The window saves a list in its own form as the command line converts it: every faulty record
// as it was, with nothing added.
TEST(BatchTable, SavesWhatTheStreamWrites) {
  const test::ScriptedEngine e = engine();
  const QByteArray list = "a,新宿区西新宿2-8-1\r\nb\nc,大通西,x\r\nd,\"大通西\nx," + QByteArray(1'000'001, 'y') +
                          "\nf,\xFF\n" + QByteArray(20'000, ',') + "\r\ng,札幌市中央区大通西25丁目";
  const BatchTable table = converted(list, ',', 1, false, e);
  BatchStreamOptions options;
  options.column = 1;
  options.fields = kFields;
  QByteArray input = list, written;
  QBuffer source(&input), sink(&written);
  source.open(QIODevice::ReadOnly);
  sink.open(QIODevice::WriteOnly);
  const BatchStreamReport report = convertStream(source, sink, e.resolver(), options, nullptr);
  EXPECT_EQ(report.faulty, 6);
  EXPECT_TRUE(report.whole());
  EXPECT_TRUE(written == table.saved(kFields, BatchSaveForm::AsInput));
  EXPECT_TRUE(written.startsWith("a,新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town\r\nb\nc,大通西,x\r\n"));
}

TEST(BatchTable, SavesInTheInputsFormOrAsUtf8ForSpreadsheets) {
  const test::ScriptedEngine e = engine();
  const std::string csv = "氏名,住所\r\n\"山田, 太郎\",札幌市中央区大通西25丁目\n佐藤,大通西\r\n鈴木\r\n";
  const BatchTable table = converted(cp932(csv), ',', 1, true, e);
  int substituted = -1;
  EXPECT_EQ(table.saved(kFields, BatchSaveForm::AsInput, &substituted),
            cp932("氏名,住所,郵便番号,住所,判定\r\n\"山田, 太郎\",札幌市中央区大通西25丁目,064-0820,北海道札幌市中央区大通西,chome\n"
                  "佐藤,大通西,,,town\r\n鈴木\r\n"));
  EXPECT_EQ(substituted, 0);
  EXPECT_EQ(table.saved(kFields, BatchSaveForm::Utf8WithBom).toStdString(),
            "\xEF\xBB\xBF氏名,住所,郵便番号,住所,判定\r\n\"山田, 太郎\",札幌市中央区大通西25丁目,064-0820,北海道札幌市中央区大通西,chome\n"
            "佐藤,大通西,,,town\r\n鈴木\r\n");

  // Pasted text saved for a spreadsheet: commas instead of tabs, cells quoted where they need it.
  const BatchTable pasted = converted(kPasted, '\t', 1, true, e);
  EXPECT_EQ(pasted.saved(kFields, BatchSaveForm::Utf8WithBom).toStdString(),
            "\xEF\xBB\xBF氏名,住所,郵便番号,住所,判定\r\n"
            "山田\t太郎,札幌市中央区大通西25丁目,064-0820,北海道札幌市中央区大通西,chome\r\n"
            "\"佐藤\n花子\",大通西,,,town\r\n\r\n鈴木\r\n田中,新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town");
}

TEST(BatchTable, KeepsAPersonsChoiceWhileTheColumnStays) {
  const test::ScriptedEngine e = engine();
  const QByteArray list = "住所,x\n大通西,大通西\n新宿区西新宿2-8-1,y\n";
  BatchTable table = converted(list, ',', 0, true, e);
  ASSERT_EQ(table.row(1).verdict, BatchVerdict::Several);
  table.choose(1, kOdori2);
  EXPECT_EQ(table.fieldText(1, BatchField::CodeHyphen), "060-0042");
  EXPECT_EQ(table.fieldText(1, BatchField::Level), "chosen");
  std::array<int, 6> counts = {1, 1, 0, 0, 0, 0};
  EXPECT_EQ(table.counts(), counts);

  // Run again over the same column: the choice stands.
  std::atomic<bool> cancel{false};
  auto deliver = [&](BatchChunk&& chunk) { table.apply(std::move(chunk)); };
  table.beginRun({0, -1, true});
  convertBatch(*table.input(), {0, -1, true}, e.resolver(), cancel, deliver);
  EXPECT_EQ(table.fieldText(1, BatchField::CodeHyphen), "060-0042");
  EXPECT_EQ(table.counts(), counts);

  // Another column: the choice was for another cell; another name column, for another name.
  for (const BatchColumns columns : {BatchColumns{1, -1, true}, BatchColumns{0, 1, true}}) {
    table.beginRun({0, -1, true});
    convertBatch(*table.input(), {0, -1, true}, e.resolver(), cancel, deliver);
    table.choose(1, kOdori2);
    table.beginRun(columns);
    convertBatch(*table.input(), columns, e.resolver(), cancel, deliver);
    EXPECT_EQ(table.row(1).verdict, BatchVerdict::Several) << columns.address << ',' << columns.name;
    EXPECT_EQ(table.chosenCount(), 0) << columns.address << ',' << columns.name;
  }
}

// The name cell goes to the engine with the address: an office it names is decided, its name
// an added field, its reason counted; the normalized address is asked for with the name too.
TEST(BatchTable, ANameColumnDecidesOfficesAndTheirRowsSaySo) {
  test::ScriptedEngine e = engine();
  AddressCandidate office = townRecord(4, "1638001", "東京都", "新宿区", "西新宿２丁目８－１");
  office.business = QStringLiteral("東京都庁");
  AddressAnswer byName = answer(AddressLevel::Business, {office, kShinjuku}, true);
  byName.reasons.add(AddressReason::NameMatched);
  byName.normalized = QStringLiteral("東京都新宿区西新宿２丁目８－１");
  AddressAnswer several = answer(AddressLevel::Town, {kShinjuku, office, office}, true);
  several.reasons.add(AddressReason::SeveralOffices);
  e.answers.insert(test::named(u"新宿区西新宿2-8-1", u"東京都庁"), byName);
  e.answers.insert(test::named(u"新宿区西新宿2-8-1", u"東京都庁 第二"), several);

  const QByteArray list = "名称,住所\n東京都庁,新宿区西新宿2-8-1\n東京都庁 第二,新宿区西新宿2-8-1\n新宿駅,新宿区西新宿2-8-1\n";
  BatchTable table;
  table.setInput(readBatchInput(list, {}));
  table.setResolver(e.resolver());
  const BatchColumns columns{1, 0, true};
  table.beginRun(columns);
  std::atomic<bool> cancel{false};
  EXPECT_TRUE(convertBatch(*table.input(), columns, e.resolver(), cancel,
                           [&](BatchChunk&& chunk) { table.apply(std::move(chunk)); }));
  EXPECT_EQ(table.columns(), columns);
  EXPECT_EQ(e.askedNames, QStringList({"東京都庁", "東京都庁 第二", "新宿駅"}));

  const std::vector<BatchField> fields = {BatchField::CodeHyphen, BatchField::Business, BatchField::Level,
                                          BatchField::Reasons, BatchField::Normalized};
  EXPECT_EQ(table.tabSeparated(fields).toStdString(),
            "名称\t住所\t郵便番号\t事業所名\t判定\t判定理由\t住所(正規化)\n"
            "東京都庁\t新宿区西新宿2-8-1\t163-8001\t東京都庁\tbusiness\tname-matched\t東京都新宿区西新宿２丁目８－１\n"
            "東京都庁 第二\t新宿区西新宿2-8-1\t160-0023\t\ttown\tseveral-offices\t\n"
            "新宿駅\t新宿区西新宿2-8-1\t160-0023\t\ttown\t\t\n");
  EXPECT_TRUE(table.row(1).reasons.has(AddressReason::NameMatched));
  EXPECT_EQ(table.row(1).verdict, BatchVerdict::Decided);
  // The town's code beside several offices of the name: written, but to be looked at.
  EXPECT_EQ(table.row(2).verdict, BatchVerdict::Unsure);
  EXPECT_EQ(table.row(3).verdict, BatchVerdict::Decided);
  const auto reasons = table.reasonCounts();
  EXPECT_EQ(reasons[std::size_t(AddressReason::NameMatched)], 1);
  EXPECT_EQ(reasons[std::size_t(AddressReason::SeveralOffices)], 1);

  // A person's choice of an office among the candidates names it too.
  table.choose(2, office);
  EXPECT_EQ(table.fieldText(2, BatchField::Business), "東京都庁");
}

// Cells read by what an earlier edition had: an old municipality name and a retired postal code
// get today's code where the data decides it, their reasons counted for the filter, and the
// history field names what was written with its last edition; a person's choice drops it.
TEST(BatchTable, OldNamesAndRetiredCodesSayWhatTheyWereReadBy) {
  test::ScriptedEngine e = engine();
  const AddressCandidate motoshiro = townRecord(5, "4300946", "静岡県", "浜松市中央区", "元城町");
  AddressAnswer oldName = answer(AddressLevel::Town, {motoshiro}, true);
  oldName.reasons.add(AddressReason::OldName);
  oldName.history = AddressHistory{AddressHistory::Kind::OldName, QStringLiteral("浜松市中区"),
                                   QStringLiteral("浜松市中央区"), QStringLiteral("2023-10-23")};
  AddressAnswer retired = answer(AddressLevel::Retired, {kOdori, kOdori2}, false);
  retired.reasons.add(AddressReason::RetiredCode);
  retired.history = AddressHistory{AddressHistory::Kind::RetiredCode, QStringLiteral("0608799"),
                                   QStringLiteral("北海道札幌市中央区大通西"), QStringLiteral("2025-11-26")};
  e.answers.insert(QStringLiteral("静岡県浜松市中区元城町103-2"), oldName);
  e.answers.insert(QStringLiteral("060-8799"), retired);

  BatchTable table;
  table.setInput(readBatchInput("静岡県浜松市中区元城町103-2\n060-8799\n新宿区西新宿2-8-1\n", {}));
  table.setResolver(e.resolver());
  table.beginRun({0, -1, false});
  std::atomic<bool> cancel{false};
  convertBatch(*table.input(), {0, -1, false}, e.resolver(), cancel,
               [&](BatchChunk&& chunk) { table.apply(std::move(chunk)); });
  const std::vector<BatchField> fields = {BatchField::CodeHyphen, BatchField::Level, BatchField::Reasons,
                                          BatchField::History};
  EXPECT_EQ(table.tabSeparated(fields).toStdString(),
            "静岡県浜松市中区元城町103-2\t430-0946\ttown\told-name\t浜松市中区 2023-10-23\n"
            "060-8799\t\tretired\tretired-code\t0608799 2025-11-26\n"
            "新宿区西新宿2-8-1\t160-0023\ttown\t\t\n");
  EXPECT_EQ(table.fieldText(1, BatchField::History), "0608799 2025-11-26");
  EXPECT_EQ(table.row(0).verdict, BatchVerdict::Decided);
  EXPECT_EQ(table.row(1).verdict, BatchVerdict::Several);
  const auto reasons = table.reasonCounts();
  EXPECT_EQ(reasons[std::size_t(AddressReason::OldName)], 1);
  EXPECT_EQ(reasons[std::size_t(AddressReason::RetiredCode)], 1);
  EXPECT_EQ(batchFieldHeader(BatchField::History), QStringLiteral("旧名称・旧番号"));

  table.choose(1, kOdori2);
  EXPECT_EQ(table.fieldText(1, BatchField::History), "");
}

TEST(BatchTable, AStoppedRunLeavesTheRestPending) {
  const test::ScriptedEngine e = engine();
  BatchTable table;
  table.setInput(readBatchInput(QByteArray("大通西\n").repeated(10), {}));
  std::atomic<bool> cancel{false};
  int chunks = 0;
  table.beginRun({0, -1, false});
  const bool done = convertBatch(*table.input(), {0, -1, false}, e.resolver(), cancel,
                                 [&](BatchChunk&& chunk) {
                                   table.apply(std::move(chunk));
                                   if (++chunks == 2) cancel = true;
                                 },
                                 3);
  EXPECT_FALSE(done);
  EXPECT_FALSE(table.complete());
  EXPECT_EQ(table.row(5).kind, BatchRowKind::Converted);
  EXPECT_EQ(table.row(6).kind, BatchRowKind::Pending);
  EXPECT_EQ(table.counts()[std::size_t(BatchVerdict::Several)], 6);
}

TEST(BatchTable, SeveralThreadsMakeTheSameTable) {
  const test::ScriptedEngine e = engine();
  const QHash<QString, AddressAnswer> answers = e.answers;
  const AddressResolver resolve = [&answers](QStringView text, QStringView name) {
    return test::scriptedAnswer(answers, text, name);
  };
  QByteArray list = "住所,x\n";
  const char* cells[] = {"大通西", "札幌市中央区大通西25丁目", "新宿区西新宿2-8-1", "どこか", ""};
  for (int i = 0; i < 5000; ++i) list += QByteArray(cells[i % 5]) + ',' + QByteArray::number(i) + '\n';
  const std::shared_ptr<const BatchInput> input = readBatchInput(list, {});
  std::atomic<bool> cancel{false};
  QString expected;
  for (int threads : {1, 4}) {
    BatchTable table;
    table.setInput(input);
    table.beginRun({0, -1, true});
    std::mutex m;
    EXPECT_TRUE(convertBatch(*input, {0, -1, true}, resolve, cancel,
                             [&](BatchChunk&& chunk) {
                               std::lock_guard lock(m);
                               table.apply(std::move(chunk));
                             },
                             100, threads));
    EXPECT_TRUE(table.complete()) << threads;
    const std::array<int, 6> counts = {2000, 0, 1000, 2000, 0, 0};
    EXPECT_EQ(table.counts(), counts) << threads;
    if (threads == 1) expected = table.tabSeparated(kFields);
    EXPECT_EQ(table.tabSeparated(kFields), expected) << threads;
  }
}

TEST(BatchTable, ReadsTheListWhole) {
  const std::shared_ptr<const BatchInput> in = readBatchInput(cp932("a,\"b\"\"c\"\r\n\"x\n") + "\xFF\n", {});
  ASSERT_EQ(in->recordCount(), 3);
  EXPECT_EQ(in->encoding, TextEncoding::Cp932);
  EXPECT_EQ(in->cell(0, 1), "b\"c");
  EXPECT_EQ(in->recordBytes(0), "a,\"b\"\"c\"");
  EXPECT_EQ(in->lineEnding(0), "\r\n");
  EXPECT_EQ(in->faultText(1), "2 行目: 引用符 \" が閉じていません");
  EXPECT_EQ(in->faultText(2), "3 行目: 1 列目が Shift_JIS の文字ではありません");
  EXPECT_EQ(in->recordText(2), QString(QChar::ReplacementCharacter));
}

}  // namespace
}  // namespace telmaro
