// The answer lines: which record the plain columns show when a code is decided and when it is
// not, control characters kept from breaking columns, and JSON that parses back to every
// character of the input and of the records.
#include "lookup/AnswerLines.h"
#include "romaji/QStringPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmaro::lookup {
namespace {

AddressCandidate town(const char* code, const char* city, const char* town, const char* note = "") {
  AddressCandidate c;
  c.code = code;
  c.prefecture = QStringLiteral("北海道");
  c.city = QString::fromUtf8(city);
  c.town = QString::fromUtf8(town);
  c.note = QString::fromUtf8(note);
  return c;
}

AddressCandidate office(const char* code, const char* address, const char* name) {
  AddressCandidate c = town(code, "札幌市中央区", address);
  c.business = QString::fromUtf8(name);
  return c;
}

AddressAnswer answerOf(AddressLevel level, std::optional<QString> code, std::vector<AddressCandidate> candidates) {
  AddressAnswer a;
  a.level = level;
  a.code = std::move(code);
  a.candidates = std::move(candidates);
  return a;
}

std::string asciiLine(const QString& input, const AddressAnswer& answer) {
  std::string out;
  AnswerLines(AnswerLines::Form::Json, true).append(out, input, answer);
  return out;
}

std::string lineOf(AnswerLines::Form form, const QString& input, const AddressAnswer& answer) {
  AnswerLines lines(form);
  std::string out;
  lines.append(out, input, answer);
  return out;
}

TEST(AnswerLines, PlainColumnsShowTheDecidedRecordOrWhatTheCandidatesShare) {
  const AddressCandidate upTo19 = town("0600042", "札幌市中央区", "大通西", "（１～１９丁目）");
  const AddressCandidate from20 = town("0640820", "札幌市中央区", "大通西", "（２０～２８丁目）");
  const AddressCandidate tower = office("0608621", "北一条西６丁目１－２アーバンネット札幌ビル２Ｆ", "株式会社　日本経済新聞社　札幌支社");
  struct Case {
    const char* what;
    QString input;
    AddressAnswer answer;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"nothing read", "", {}, "\tnone\t\t\t\t\t\t0\t\t\n"},
      {"one record decided", "札幌市中央区大通西25丁目",
       answerOf(AddressLevel::Chome, "0640820", {from20, upTo19}),
       "札幌市中央区大通西25丁目\tchome\t0640820\t北海道\t札幌市中央区\t大通西\t（２０～２８丁目）\t2\t\t\n"},
      {"undecided between a town's records: the town without a note", "札幌市中央区大通西",
       answerOf(AddressLevel::Town, std::nullopt, {upTo19, from20}),
       "札幌市中央区大通西\ttown\t\t北海道\t札幌市中央区\t大通西\t\t2\t\t\n"},
      {"a decided code of several towns: their municipality", "060-0042",
       answerOf(AddressLevel::Code, "0600042", {upTo19, town("0600042", "札幌市中央区", "大通東")}),
       "060-0042\tcode\t0600042\t北海道\t札幌市中央区\t\t\t2\t\t\n"},
      {"a business office after the decided town", "札幌市中央区北一条西6-1-2",
       answerOf(AddressLevel::Chome, "0600001", {town("0600001", "札幌市中央区", "北一条西", "（１～１９丁目）"), tower}),
       "札幌市中央区北一条西6-1-2\tchome\t0600001\t北海道\t札幌市中央区\t北一条西\t（１～１９丁目）\t2\t\t\n"},
      {"a business office decided: its name as the note", "0608621",
       answerOf(AddressLevel::Business, "0608621", {tower}),
       "0608621\tbusiness\t0608621\t北海道\t札幌市中央区\t北一条西６丁目１－２アーバンネット札幌ビル２Ｆ\t株式会社　日本経済新聞社　札幌支社\t1\t\t\n"},
      {"undecided over municipalities: the prefecture", "北海道",
       answerOf(AddressLevel::Prefecture, std::nullopt, {upTo19, town("0400001", "函館市", "暁町")}),
       "北海道\tprefecture\t\t北海道\t\t\t\t2\t\t\n"},
      {"the reasons and the rest unread; with no candidates, the prefecture read", "東京都千代多区",
       [] {
         AddressAnswer a = answerOf(AddressLevel::Prefecture, std::nullopt, {});
         a.read.prefecture = QStringLiteral("東京都");
         a.read.rest = QStringLiteral("千代多区");
         a.reasons.add(AddressReason::TownNotFound);
         a.reasons.add(AddressReason::MunicipalityMissing);
         return a;
       }(),
       "東京都千代多区\tprefecture\t\t東京都\t\t\t\t0\ttown-not-found,municipality-missing\t千代多区\n"},
      {"tabs, line breaks and other control characters as blanks",
       QStringLiteral("a\tb\r\nc\u001B[31m\u007F\u0085d\u3000e"),
       answerOf(AddressLevel::Town, "0000001", {town("0000001", "市\t", "町\n丁", "\r")}),
       "a b  c [31m  d\u3000e\ttown\t0000001\t北海道\t市 \t町 丁\t \t1\t\t\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(lineOf(AnswerLines::Form::Plain, c.input, c.answer), c.line) << c.what;
}

TEST(AnswerLines, JsonKeepsEveryCharacterAndItsKeyOrder) {
  // Every control character, the two that JSON escapes by name, and characters beyond the
  // BMP, in the input and in the records' texts.
  QString awkward;
  for (char16_t c = 0; c < 0x20; ++c) awkward += QChar(c);
  awkward += QStringLiteral("\"\\/\u007F\u0080\u009F\u00A0\u2028\u2029\uFEFF\uFFFD𠮷野家　ｱ");

  AddressAnswer answer = answerOf(AddressLevel::Chome, "0640820",
                                  {town("0640820", "札幌市中央区", "大通西", "（２０～２８丁目）"),
                                   office("0608621", "北一条西\"６\"丁目", "株式会社\\日本\n経済")});
  answer.candidates[0].town += awkward;
  answer.read = {QStringLiteral("北海道"), QStringLiteral("札幌市中央区"), QStringLiteral("大通西"),
                 QStringLiteral("２５丁目"), QStringLiteral("3-1") + awkward};
  answer.givenCode = QStringLiteral("0640820");
  answer.reasons.add(AddressReason::TextAfterAddress);
  answer.normalized = QStringLiteral("北海道札幌市中央区大通西２５丁目３－１");
  answer.normalizedNumbers = {12, 19};
  const QString input = QStringLiteral("〒064-0820 札幌市中央区大通西25丁目3-1") + awkward;

  const std::string line = lineOf(AnswerLines::Form::Json, input, answer);
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line only";
  EXPECT_EQ(line.find('\x7F'), std::string::npos) << "DEL escaped";
  std::size_t at = 0;
  for (const char* key : {"{\"input\": ", ", \"level\": ", ", \"code\": ", ", \"read\": {", ", \"candidates\": [",
                          ", \"reasons\": [", ", \"normalized\": ", ", \"history\": "}) {
    const std::size_t found = line.find(key, at);
    EXPECT_NE(found, std::string::npos) << key << " in order in " << line;
    at = found == std::string::npos ? at : found;
  }
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << line;
  const QJsonObject o = doc.object();

  // A text that begins with U+FEFF and needs no other escape keeps it: a UTF-8 decoder (Qt's
  // among them) may drop one that begins a string as a byte-order mark, unless it is escaped.
  const QString marked = QStringLiteral("\uFEFF東京");
  const std::string markedLine = lineOf(AnswerLines::Form::Json, marked, answerOf(AddressLevel::None, std::nullopt, {}));
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(markedLine)).object()["input"].toString(), marked)
      << markedLine;
  EXPECT_EQ(o.keys(), (QStringList{"candidates", "code", "history", "input", "level", "normalized", "read", "reasons"}));
  EXPECT_TRUE(o["history"].isNull());
  EXPECT_EQ(o["input"].toString(), input);
  EXPECT_EQ(o["level"].toString(), "chome");
  EXPECT_EQ(o["code"].toString(), "0640820");

  const QJsonObject read = o["read"].toObject();
  EXPECT_EQ(read["prefecture"].toString(), "北海道");
  EXPECT_EQ(read["city"].toString(), "札幌市中央区");
  EXPECT_EQ(read["town"].toString(), "大通西");
  EXPECT_EQ(read["chome"].toString(), "２５丁目");
  EXPECT_EQ(read["rest"].toString(), QStringLiteral("3-1") + awkward);
  EXPECT_EQ(read["code"].toString(), "0640820");
  EXPECT_EQ(read["code_disagrees"], QJsonValue(false));

  EXPECT_EQ(o["reasons"].toArray(), (QJsonArray{"text-after-address"}));
  EXPECT_EQ(o["normalized"].toString(), "北海道札幌市中央区大通西２５丁目３－１");
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(asciiLine(input, answer))).object()["normalized"].toString(),
            "北海道札幌市中央区大通西25丁目3-1");

  const QJsonArray candidates = o["candidates"].toArray();
  ASSERT_EQ(candidates.size(), 2);
  const QJsonObject first = candidates[0].toObject();
  EXPECT_EQ(first.keys(), (QStringList{"business", "city", "code", "note", "prefecture", "town"}));
  EXPECT_EQ(first["code"].toString(), "0640820");
  EXPECT_EQ(first["town"].toString(), QStringLiteral("大通西") + awkward);
  EXPECT_EQ(first["note"].toString(), "（２０～２８丁目）");
  EXPECT_TRUE(first["business"].isNull());
  const QJsonObject second = candidates[1].toObject();
  EXPECT_EQ(second["town"].toString(), "北一条西\"６\"丁目");
  EXPECT_EQ(second["note"].toString(), "");
  EXPECT_EQ(second["business"].toString(), "株式会社\\日本\n経済");
}

TEST(AnswerLines, JsonOfNothingReadHasNullsAndNoCandidates) {
  AddressAnswer answer;
  answer.givenCode = QStringLiteral("1600022");
  answer.givenCodeDisagrees = true;
  EXPECT_EQ(lineOf(AnswerLines::Form::Json, "", answer),
            "{\"input\": \"\", \"level\": \"none\", \"code\": null, \"read\": {\"prefecture\": \"\", \"city\": \"\", "
            "\"town\": \"\", \"chome\": \"\", \"rest\": \"\", \"code\": \"1600022\", \"code_disagrees\": true}, "
            "\"candidates\": [], \"reasons\": [], \"normalized\": \"\", \"history\": null}\n");
}

TEST(AnswerLines, JsonOfAnEarlierEditionsNameOrCode) {
  struct Case {
    AddressHistory history;
    const char* json;
  };
  for (const Case& c : {
           Case{{AddressHistory::Kind::OldName, u"浜松市中区"_qs, u"浜松市中央区"_qs, u"2023-10-23"_qs},
                "{\"kind\": \"old-name\", \"written\": \"浜松市中区\", \"today\": \"浜松市中央区\", "
                "\"last_edition\": \"2023-10-23\"}"},
           Case{{AddressHistory::Kind::RetiredCode, u"0038577"_qs, u"北海道札幌市白石区東札幌三条６丁目１－２０"_qs,
                 u"2025-11-26"_qs},
                "{\"kind\": \"retired-code\", \"written\": \"0038577\", \"last_address\": "
                "\"北海道札幌市白石区東札幌三条６丁目１－２０\", \"last_edition\": \"2025-11-26\"}"},
       }) {
    AddressAnswer answer;
    answer.history = c.history;
    const std::string line = lineOf(AnswerLines::Form::Json, "", answer);
    EXPECT_NE(line.find(std::string(", \"history\": ") + c.json + "}\n"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace telmaro::lookup
