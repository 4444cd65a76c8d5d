// The added fields: their names, and their texts for each kind of outcome.
#include "batch/BatchFields.h"
#include "batch/BatchOutcome.h"
#include "batch/ScriptedEngine.h"

#include <gtest/gtest.h>

namespace telmaro {
namespace {

using test::answer;
using test::businessRecord;
using test::townRecord;

const std::vector<BatchField> kAll = {BatchField::Code,     BatchField::CodeHyphen, BatchField::Address,  BatchField::Prefecture,
                                      BatchField::City,     BatchField::Town,       BatchField::Business, BatchField::Kana,
                                      BatchField::Level,    BatchField::Candidates};

std::string joined(const BatchOutcome& outcome) {
  std::vector<QString> cells;
  batchFieldTexts(outcome, kAll, cells);
  return QStringList(cells.begin(), cells.end()).join(u'|').toStdString();
}

TEST(BatchFields, EachOutcomeFillsWhatTheDataDecides) {
  const AddressCandidate odori = townRecord(1, "0640820", "北海道", "札幌市中央区", "大通西", "（２０～２８丁目）", "ｵｵﾄﾞｵﾘﾆｼ");
  const AddressCandidate odori2 = townRecord(2, "0600042", "北海道", "札幌市中央区", "大通西", "（１～１９丁目）", "ｵｵﾄﾞｵﾘﾆｼ");
  const AddressCandidate kita = townRecord(3, "0640820", "北海道", "札幌市中央区", "北一条西", "", "ｷﾀ1ｼﾞｮｳﾆｼ");
  const AddressCandidate aomori = townRecord(4, "0640820", "青森県", "青森市", "長島");
  const AddressCandidate office = businessRecord(5, "0608621", "札幌市中央区", "北一条西６丁目１－２", "株式会社　日本経済新聞社");
  AddressAnswer disagrees = answer(AddressLevel::Chome, {odori}, true);
  disagrees.givenCode = QStringLiteral("1000001");
  disagrees.givenCodeDisagrees = true;

  struct Case {
    const char* name;
    BatchOutcome outcome;
    BatchVerdict verdict;
    std::string cells;
  };
  const std::vector<Case> cases = {
      {"an address the data decides", batchOutcome(answer(AddressLevel::Chome, {odori, odori2}, true)),
       BatchVerdict::Decided, "0640820|064-0820|北海道札幌市中央区大通西|北海道|札幌市中央区|大通西||ﾎｯｶｲﾄﾞｳｻｯﾎﾟﾛｼﾁｭｳｵｳｸｵｵﾄﾞｵﾘﾆｼ|chome|2"},
      {"an address with candidates only", batchOutcome(answer(AddressLevel::Town, {odori, odori2}, false)),
       BatchVerdict::Several, "||||||||town|2"},
      {"nothing read", batchOutcome(AddressAnswer{}), BatchVerdict::NotFound, "||||||||none|0"},
      {"a postal code of one town", batchOutcome(answer(AddressLevel::Code, {odori}, true)), BatchVerdict::Decided,
       "0640820|064-0820|北海道札幌市中央区大通西|北海道|札幌市中央区|大通西||ﾎｯｶｲﾄﾞｳｻｯﾎﾟﾛｼﾁｭｳｵｳｸｵｵﾄﾞｵﾘﾆｼ|code|1"},
      {"a postal code of two records of one town", batchOutcome(answer(AddressLevel::Code, {odori, odori}, true)),
       BatchVerdict::Decided, "0640820|064-0820|北海道札幌市中央区大通西|北海道|札幌市中央区|大通西||ﾎｯｶｲﾄﾞｳｻｯﾎﾟﾛｼﾁｭｳｵｳｸｵｵﾄﾞｵﾘﾆｼ|code|2"},
      {"a postal code of several towns of one city", batchOutcome(answer(AddressLevel::Code, {odori, kita}, true)),
       BatchVerdict::Several, "0640820|064-0820||北海道|札幌市中央区||||code|2"},
      {"a postal code across prefectures", batchOutcome(answer(AddressLevel::Code, {odori, aomori}, true)),
       BatchVerdict::Several, "0640820|064-0820|||||||code|2"},
      {"a postal code the data lacks", batchOutcome(answer(AddressLevel::Code, {}, false)), BatchVerdict::NotFound,
       "||||||||code|0"},
      {"a business office", batchOutcome(answer(AddressLevel::Business, {office}, true)), BatchVerdict::Decided,
       "0608621|060-8621|北海道札幌市中央区北一条西６丁目１－２|北海道|札幌市中央区|北一条西６丁目１－２|株式会社　日本経済新聞社||business|1"},
      {"a business office's postal code", batchOutcome(answer(AddressLevel::Code, {office}, true)), BatchVerdict::Decided,
       "0608621|060-8621|北海道札幌市中央区北一条西６丁目１－２|北海道|札幌市中央区|北一条西６丁目１－２|株式会社　日本経済新聞社||code|1"},
      {"a written postal code the address contradicts", batchOutcome(disagrees), BatchVerdict::Several,
       "||||||||chome|1"},
      {"a candidate a person chose", chosenOutcome(odori2, AddressLevel::Town, 2), BatchVerdict::Chosen,
       "0600042|060-0042|北海道札幌市中央区大通西|北海道|札幌市中央区|大通西||ﾎｯｶｲﾄﾞｳｻｯﾎﾟﾛｼﾁｭｳｵｳｸｵｵﾄﾞｵﾘﾆｼ|chosen|2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.outcome.verdict, c.verdict) << c.name;
    EXPECT_EQ(joined(c.outcome), c.cells) << c.name;
  }
}

// The catch-all for a town the data lacks, and a town's code beside several offices of the name
// given, are written, but for a person to look at; the reasons and the standard form go out as
// the engine gives them.
TEST(BatchFields, TheReasonsTheStandardFormAndACodeToLookAt) {
  const AddressCandidate catchAll = townRecord(1, "1600000", "東京都", "新宿区", "", "以下に掲載がない場合");
  AddressAnswer notListed = answer(AddressLevel::City, {catchAll}, true);
  notListed.reasons.add(AddressReason::TownNotFound);
  AddressAnswer read = answer(AddressLevel::Town, {townRecord(2, "1600023", "東京都", "新宿区", "西新宿")}, true);
  read.normalized = QStringLiteral("東京都新宿区西新宿２丁目８－１ 都庁");
  read.normalizedNumbers = {9, 15};
  read.reasons.add(AddressReason::TextAfterAddress);
  const std::vector<BatchField> fields = {BatchField::CodeHyphen, BatchField::Level, BatchField::Reasons,
                                          BatchField::Normalized};
  const auto cells = [&](const BatchOutcome& o) {
    std::vector<QString> out;
    batchFieldTexts(o, fields, out);
    return QStringList(out.begin(), out.end()).join(u'|').toStdString();
  };
  const BatchOutcome unsure = batchOutcome(notListed);
  EXPECT_EQ(unsure.verdict, BatchVerdict::Unsure);
  EXPECT_TRUE(unsure.needsLook());
  EXPECT_EQ(cells(unsure), "160-0000|city|town-not-found|");
  // The town's code where the name names several offices there: written, and looked at too.
  AddressAnswer offices = read;
  offices.reasons = {};
  offices.reasons.add(AddressReason::SeveralOffices);
  EXPECT_EQ(batchOutcome(offices).verdict, BatchVerdict::Unsure);
  EXPECT_EQ(cells(batchOutcome(offices)), "160-0023|town|several-offices|東京都新宿区西新宿２丁目８－１ 都庁");
  EXPECT_EQ(cells(batchOutcome(read)), "160-0023|town|text-after-address|東京都新宿区西新宿２丁目８－１ 都庁");
  EXPECT_EQ(cells(batchOutcome(read, true)), "160-0023|town|text-after-address|東京都新宿区西新宿2丁目8-1 都庁");
  EXPECT_EQ(batchFieldHeader(BatchField::Reasons), u"判定理由"_qs);
}

TEST(BatchFields, ReadsTheCommandLinesList) {
  struct Case {
    const char* list;
    std::optional<std::vector<BatchField>> fields;
    const char* unknown;
  };
  const std::vector<Case> cases = {
      {"code-hyphen,address,level", defaultBatchFields(), ""},
      {" code , kana ,code", std::vector<BatchField>{BatchField::Code, BatchField::Kana, BatchField::Code}, ""},
      {"candidates", std::vector<BatchField>{BatchField::Candidates}, ""},
      {"code,zip", std::nullopt, "zip"},
      {"Code", std::nullopt, "Code"},
      {"code,,level", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    QString unknown = QStringLiteral("-");
    EXPECT_EQ(parseBatchFields(QString::fromUtf8(c.list), &unknown), c.fields) << c.list;
    if (!c.fields) {
      EXPECT_EQ(unknown, QString::fromUtf8(c.unknown)) << c.list;
    }
  }
  // Every field has its own header name.
  QStringList headers;
  for (const BatchFieldName& f : batchFieldNames()) headers.append(batchFieldHeader(f.field));
  headers.removeDuplicates();
  EXPECT_EQ(headers.size(), qsizetype(batchFieldNames().size()));
}

}  // namespace
}  // namespace telmaro
