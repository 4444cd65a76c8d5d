// telmaro-lookup as a program: --help and --version, wrong arguments, a database it cannot use,
// the database found beside it, an answer for each line as soon as the line is given, and a
// list of real addresses over the whole country's database.
#include "tools/mkdb/MkdbFixtures.h"
#include "romaji/QStringPrinter.h"
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace telmaro {
namespace {

using test::TempDir;

struct CommandRun {
  int exitCode = -1;
  QByteArray out;
  QString err;
};

CommandRun lookup(const QStringList& args, const QByteArray& input = {}, const QString& program = TELMARO_LOOKUP_EXE) {
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(program, args);
  p.write(input);
  p.closeWriteChannel();
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
          QString::fromUtf8(p.readAllStandardError())};
}

QStringList linesOf(const QByteArray& out) {
  QStringList lines = QString::fromUtf8(out).split(u'\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// The whole country's database built from the bundled data in dir, with the bundled earlier
// editions' history when history.
QString builtCountry(const TempDir& dir, bool history) {
  const mkdb::BuildResult built = mkdb::test::buildBundled(dir.file("TELMARO.MDB").toStdString(), "ken_all.zip", history);
  if (built.error) {
    std::fprintf(stderr, "cannot build the whole country's database: %s\n", built.error->c_str());
    std::abort();
  }
  return dir.file("TELMARO.MDB");
}

// The whole country's database, built once for this program.
const QString& wholeCountry() {
  static TempDir dir;
  static const QString path = builtCountry(dir, false);
  return path;
}

TEST(LookupProgram, HelpAndVersion) {
  const CommandRun help = lookup({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: telmaro-lookup [--db FILE] [--json] [--numbers FORM] [-o FILE] [TEXT...]\n"
                                  "  or:  telmaro-lookup [--db FILE] --csv [CSV-OPTION...] [--output FILE] [FILE]\n"))
      << help.out.toStdString();
  for (const char* word : {"--db FILE", "--json", "TELMARO.INI", "~/.local/share/telmaro/", "share/telmaro/",
                           "\"code\" is null", "CR LF", "U+FFFD", "longer than 10,000", "Exit status: 0",
                           "--column N", "--header", "--add FIELDS", "code-hyphen,address,level", "--numbers FORM",
                           "town-not-found", "\"normalized\"", "--name-column N", "business (the business", "name-matched",
                           "several-offices",
                           "--encoding auto|utf-8|cp932", "--strict", "byte for byte", "--output FILE", "lone CR",
                           "written back as it was"})
    EXPECT_TRUE(help.out.contains(word)) << word;
  EXPECT_EQ(help.err, "");
  const CommandRun version = lookup({"--version", "--bogus"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "telmaro-lookup 1.0.0\n");
}

TEST(LookupProgram, WrongArgumentsExitWithTwoBeforeAnyDatabase) {
  struct Case {
    QStringList args;
    QString message;
  };
  const std::vector<Case> cases = {
      {{"--jsn", "x"}, "telmaro-lookup: unknown option --jsn\n"},
      {{"-x"}, "telmaro-lookup: unknown option -x\n"},
      {{"--bogus=1"}, "telmaro-lookup: unknown option --bogus=1\n"},
      {{"--db"}, "telmaro-lookup: --db needs a database file\n"},
      {{"--db="}, "telmaro-lookup: --db needs a database file\n"},
      {{"--db", "A.MDB", "--db=B.MDB"}, "telmaro-lookup: --db is given twice\n"},
      {{"-o"}, "telmaro-lookup: --output needs a file\n"},
      {{"--output=a", "-o", "b"}, "telmaro-lookup: --output is given twice\n"},
      {{"--json=yes"}, "telmaro-lookup: --json takes no value\n"},
      {{"--column", "2", "x"}, "telmaro-lookup: --column goes with --csv\n"},
      {{"--strict", "--header"}, "telmaro-lookup: --strict goes with --csv\n"},
      {{"--csv", "--json"}, "telmaro-lookup: --json and --csv exclude each other\n"},
      {{"--csv", "a.csv", "b.csv"}, "telmaro-lookup: --csv reads one FILE\n"},
      {{"--csv", "--column", "0"}, "telmaro-lookup: --column needs a cell number from 1 to 16384, not \"0\"\n"},
      {{"--csv", "--column=2x"}, "telmaro-lookup: --column needs a cell number from 1 to 16384, not \"2x\"\n"},
      {{"--csv", "--column"}, "telmaro-lookup: --column needs a cell number from 1 to 16384, not \"\"\n"},
      {{"--name-column", "2", "x"}, "telmaro-lookup: --name-column goes with --csv\n"},
      {{"--csv", "--name-column", "16385"},
       "telmaro-lookup: --name-column needs a cell number from 1 to 16384, not \"16385\"\n"},
      {{"--csv", "--name-column=-1"}, "telmaro-lookup: --name-column needs a cell number from 1 to 16384, not \"-1\"\n"},
      {{"--csv", "--column=2", "--name-column", "2"}, "telmaro-lookup: --name-column names the cell of --column\n"},
      {{"--csv", "--add", ""}, "telmaro-lookup: --add needs a list of fields (code, code-hyphen, address, "
                               "prefecture, city, town, business, kana, level, candidates, reasons, normalized, history)\n"},
      {{"--csv", "--add=code,zip"}, "telmaro-lookup: --add: no field zip (code, code-hyphen, address, prefecture, "
                                    "city, town, business, kana, level, candidates, reasons, normalized, history)\n"},
      {{"--csv", "--encoding", "sjis"}, "telmaro-lookup: --encoding needs auto, utf-8 or cp932, not \"sjis\"\n"},
  };
  for (const Case& c : cases) {
    const CommandRun r = lookup(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
    EXPECT_EQ(r.err, c.message + "Usage: telmaro-lookup [--db FILE] [--json] [--output FILE] [TEXT...]\n"
                                 "       telmaro-lookup [--db FILE] --csv [CSV-OPTION...] [--output FILE] [FILE]  (--help for more)\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(LookupProgram, ADatabaseItCannotUseExitsWithOneNamingTheFile) {
  TempDir dir;
  test::writeFile(dir.file("TELMARO.MDB"), "no database");
  const CommandRun r = lookup({"--db", dir.file("TELMARO.MDB"), "1600022"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "telmaro-lookup: " + dir.file("TELMARO.MDB") + ": file is not a database\n");
  EXPECT_EQ(r.out, "");
}

TEST(LookupProgram, FindsTheDatabaseBesideItAndWritesNoSettings) {
  TempDir dir;
  const QString program = dir.file("telmaro-lookup");
  ASSERT_TRUE(QFile::copy(TELMARO_LOOKUP_EXE, program));
  test::makeDatabase(dir.file("TELMARO.MDB"), test::smallPostalData());
  const CommandRun r = lookup({}, "1600022\n", program);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(linesOf(r.out).size(), 1);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), (QStringList{"telmaro-lookup", "TELMARO.MDB"}));
}

TEST(LookupProgram, AnswersEachLineBeforeTheNextIsGiven) {
  TempDir dir;
  test::makeDatabase(dir.file("TELMARO.MDB"), test::smallPostalData());
  QProcess p;
  p.start(TELMARO_LOOKUP_EXE, {"--json", "--db", dir.file("TELMARO.MDB")});
  ASSERT_TRUE(p.waitForStarted(10000));
  for (const char* line : {"1600022", "東京都新宿区西新宿2-8-1", ""}) {
    p.write(QByteArray(line) + "\r\n");
    QByteArray answer;
    while (!answer.endsWith('\n') && p.waitForReadyRead(30000)) answer += p.readAllStandardOutput();
    ASSERT_TRUE(answer.endsWith('\n')) << "no answer to " << line;
    EXPECT_EQ(QJsonDocument::fromJson(answer).object()["input"].toString(), QString::fromUtf8(line));
  }
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0);
}

// The columns over real records: what the data decides, and where it decides no code, only
// what the candidates share.
TEST(LookupProgram, ARealListAnswersAsTheDataDecides) {
  struct Case {
    const char* input;
    const char* answer;  // the columns after the input
  };
  const std::vector<Case> cases = {
      {"札幌市中央区大通西25丁目3-1", "chome\t0640820\t北海道\t札幌市中央区\t大通西\t（２０～２８丁目）\t1"},
      {"北海道札幌市中央区大通西５丁目", "chome\t0600042\t北海道\t札幌市中央区\t大通西\t（１～１９丁目）\t1"},
      {"〒160-0022", "code\t1600022\t東京都\t新宿区\t新宿\t\t1"},
      {"港区港南4-6-7 品川インターシティA棟5階", "building\t1086005\t東京都\t港区\t港南品川インターシティＡ棟\t（５階）\t1"},
      // The building's floor record, then the two offices stored at the building's address.
      {"新宿区西新宿2-6-1 新宿住友ビル地下1階",
       "building\t1630290\t東京都\t新宿区\t西新宿新宿住友ビル\t（地階・階層不明）\t3"},
      {"関ヶ原町関ケ原", "town\t5031501\t岐阜県\t不破郡関ケ原町\t関ケ原\t\t1"},
      // The town's record, and the business office at that address after it.
      {"〒100-0001 東京都千代田区千代田1-1", "town\t1000001\t東京都\t千代田区\t千代田\t\t2"},
      // A postal code the address contradicts decides nothing.
      {"〒999-9999 東京都千代田区千代田1-1", "town\t\t東京都\t千代田区\t\t\t2"},
      {"北海道鷹栖町", "city\t\t北海道\t上川郡鷹栖町\t\t\t39"},
      {"北海道", "prefecture\t\t北海道\t\t\t\t9434"},
      {"大通西", "none\t\t\t\t\t\t0"},
  };
  QByteArray input;
  for (const Case& c : cases) input += QByteArray(c.input) + "\n";
  const CommandRun r = lookup({"--db", wholeCountry()}, input);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = linesOf(r.out);
  ASSERT_EQ(lines.size(), qsizetype(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The first eight columns; the reasons and the rest after them.
    EXPECT_EQ(lines[qsizetype(i)].split(u'\t').mid(0, 8).join(u'\t'),
              QString::fromUtf8(cases[i].input) + u'\t' + QString::fromUtf8(cases[i].answer));
  }
  EXPECT_EQ(lines[7].split(u'\t').value(8), "code-disagrees");
  EXPECT_EQ(lines[0].split(u'\t').value(9), "3-1");

  const QJsonObject disagrees = QJsonDocument::fromJson(lookup({"--db", wholeCountry(), "--json", cases[7].input}).out).object();
  EXPECT_TRUE(disagrees["code"].isNull());
  EXPECT_EQ(disagrees["read"].toObject()["code"].toString(), "9999999");
  EXPECT_EQ(disagrees["read"].toObject()["code_disagrees"], QJsonValue(true));
  const QJsonArray candidates = disagrees["candidates"].toArray();
  ASSERT_EQ(candidates.size(), 2);
  EXPECT_TRUE(candidates[0].toObject()["business"].isNull());
  EXPECT_EQ(candidates[1].toObject()["business"].toString(), "宮内庁");
  EXPECT_EQ(candidates[1].toObject()["code"].toString(), "1008111");
}

TEST(LookupProgram, ARealListGetsOneValidAnswerPerLineInOrder) {
  // Real records' addresses as people write them, with the awkward lines of any list between.
  const QStringList queries = {
      "東京都新宿区西新宿2-8-1",
      "札幌市中央区大通西25丁目3-1",
      "港区港南4-6-7 品川インターシティA棟5階",
      "〒060-0042 北海道札幌市中央区大通西1丁目",
      "1600022",
      "",
      "北海道",
      "京都府京都市中京区寺町通御池上る上本能寺前町488",
      "岩手県九戸郡洋野町種市第２３地割",
      "大阪府大阪市北区梅田１丁目１３－１ 大阪梅田ツインタワーズ・サウス地階",
      "\t\"\\",
  };
  QByteArray input;
  for (const QString& q : queries) input += q.toUtf8() + "\r\n";
  input += QByteArray(20000, 'x') + "\n\xFF\xFE\n";

  const CommandRun json = lookup({"--db", wholeCountry(), "--json"}, input);
  ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
  EXPECT_EQ(json.err, "");
  const QStringList lines = linesOf(json.out);
  ASSERT_EQ(lines.size(), queries.size() + 2);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(lines[i].toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
    const QString expected = i < queries.size() ? queries[i] : i == queries.size() ? QString(10000, u'x') : "\uFFFD\uFFFD";
    EXPECT_EQ(o["input"].toString(), expected) << "line " << i;
    EXPECT_TRUE(o["candidates"].isArray()) << lines[i].toStdString();
  }
  for (const qsizetype none : {queries.indexOf(""), queries.size(), queries.size() + 1})
    EXPECT_TRUE(lines[none].contains("\"level\": \"none\", \"code\": null")) << lines[none].toStdString();

  // The same queries as arguments give the same answers.
  const CommandRun arguments = lookup(QStringList{"--json", "--db", wholeCountry()} + queries);
  ASSERT_EQ(arguments.exitCode, 0) << arguments.err.toStdString();
  EXPECT_EQ(linesOf(arguments.out), lines.mid(0, queries.size()));

  // Plain: ten columns, the code empty exactly where JSON says null, the reasons as JSON lists them.
  const QStringList plain = linesOf(lookup({"--db", wholeCountry()}, input).out);
  ASSERT_EQ(plain.size(), lines.size());
  for (qsizetype i = 0; i < plain.size(); ++i) {
    const QStringList columns = plain[i].split(u'\t');
    ASSERT_EQ(columns.size(), 10) << plain[i].toStdString();
    const QJsonObject o = QJsonDocument::fromJson(lines[i].toUtf8()).object();
    EXPECT_EQ(columns[1], o["level"].toString());
    EXPECT_EQ(columns[2], o["code"].toString());
    EXPECT_EQ(columns[7], QString::number(o["candidates"].toArray().size()));
    QStringList reasons;
    for (const QJsonValue& r : o["reasons"].toArray()) reasons << r.toString();
    EXPECT_EQ(columns[8], reasons.join(u','));
  }
}

TEST(LookupProgram, ARealCsvListKeepsEveryRecordAsItWas) {
  // A list as a spreadsheet saves it: a header, ids, quoted addresses, CRLF.
  const QStringList addresses = {"東京都新宿区西新宿2-8-1", "札幌市中央区大通西25丁目3-1", "1600022",
                                 "港区港南4-6-7 品川インターシティA棟5階", "", "岩手県九戸郡洋野町種市第２３地割"};
  QByteArray list = "番号,住所,備考\r\n";
  for (qsizetype i = 0; i < addresses.size(); ++i)
    list += QByteArray::number(i + 1) + ",\"" + addresses[i].toUtf8() + "\",\"メモ, " + QByteArray::number(i) + "\"\r\n";
  TempDir dir;
  test::writeFile(dir.file("list.csv"), list);
  const CommandRun r = lookup({"--db", wholeCountry(), "--csv", "--header", "--column", "2", dir.file("list.csv")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.err, "");
  const QList<QByteArray> in = list.split('\n'), out = r.out.split('\n');
  ASSERT_EQ(out.size(), in.size()) << r.out.toStdString();
  for (qsizetype i = 0; i + 1 < in.size(); ++i) {
    EXPECT_TRUE(out[i].startsWith(in[i].chopped(1) + ",")) << out[i].toStdString();
    EXPECT_TRUE(out[i].endsWith('\r')) << out[i].toStdString();
  }
  EXPECT_TRUE(out[0].endsWith(",郵便番号,住所,判定\r")) << out[0].toStdString();
  EXPECT_TRUE(out[2].endsWith(",064-0820,北海道札幌市中央区大通西,chome\r")) << out[2].toStdString();
  EXPECT_TRUE(out[3].endsWith(",160-0022,東京都新宿区新宿,code\r")) << out[3].toStdString();
  EXPECT_TRUE(out[5].endsWith(",,,none\r")) << out[5].toStdString();
  // From standard input, and with the column told from the records, the same.
  EXPECT_EQ(lookup({"--db", wholeCountry(), "--csv", "--header", "--column=2"}, list).out, r.out);
  EXPECT_EQ(lookup({"--db", wholeCountry(), "--csv", "--header"}, list).out, r.out);
}

// The same with the bundled earlier editions' history.
const QString& withHistory() {
  static TempDir dir;
  static const QString path = builtCountry(dir, true);
  return path;
}

// A list of addresses written years ago: a ward abolished in 2024, a town merged into a new city,
// a business office's retired code; each gets today's code where today's data decides it, the
// reason, and with --add history what it was read by and the last edition that had it.
TEST(LookupProgram, AnOldListGetsTodaysCodesAndSaysWhatWasOld) {
  const QByteArray list =
      "住所\r\n静岡県浜松市中区元城町103-2\r\n福岡県筑紫郡那珂川町西隈1丁目\r\n003-8577\r\n"
      "東京都新宿区西新宿2-8-1\r\n";
  const CommandRun r = lookup({"--db", withHistory(), "--csv", "--header", "--add", "code-hyphen,level,reasons,history"},
                              list);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(r.out).toStdString(),
            "住所,郵便番号,判定,判定理由,旧名称・旧番号\r\n"
            "静岡県浜松市中区元城町103-2,430-0946,town,old-name,浜松市中区 2023-10-23\r\n"
            "福岡県筑紫郡那珂川町西隈1丁目,811-1242,town,old-name,筑紫郡那珂川町 2015-10-26\r\n"
            "003-8577,003-0003,retired,retired-code,0038577 2025-11-26\r\n"
            "東京都新宿区西新宿2-8-1,160-0023,town,,\r\n");
  // Without the history, the retired code reads as nothing and the field stays empty.
  const CommandRun today = lookup({"--db", wholeCountry(), "--csv", "--header", "--add", "code-hyphen,level,history"}, list);
  EXPECT_EQ(linesOf(today.out).at(3).toStdString(), "003-8577,,none,\r");
}

// Business offices by their names over real records: a name written after or before the address,
// or given in a list's own cell (--name-column), decides the office whose name and address both
// fit, and --add business names it; a name several offices share decides none of them; a name
// that is no office's leaves the town's answer as it was.
TEST(LookupProgram, NamesWithTheAddressDecideTheirOffices) {
  struct Case {
    const char* name;
    const char* address;
    const char* level;
    const char* code;
    const char* business;      // --add business
    const char* reasons;       // the name given apart, or before the address
    const char* reasonsAfter;  // the name written after the address
    bool before = true;        // the name also written before the address
  };
  const std::vector<Case> cases = {
      {"東京都庁", "東京都新宿区西新宿2-8-1", "business", "1638001", "東京都庁", "name-matched", "name-matched"},
      {"札幌医科大学", "北海道札幌市中央区南1条西17丁目291", "business", "0608556", "札幌医科大学", "name-matched",
       "name-matched"},
      // 伊藤組土建　（株） in each form a list writes it
      {"株式会社伊藤組土建", "札幌市中央区北4条西4丁目1", "business", "0608554", "伊藤組土建　（株）", "name-matched",
       "name-matched"},
      {"伊藤組土建株式会社", "札幌市中央区北4条西4丁目1", "business", "0608554", "伊藤組土建　（株）", "name-matched",
       "name-matched"},
      {"（株）伊藤組土建", "札幌市中央区北4条西4丁目1", "business", "0608554", "伊藤組土建　（株）", "name-matched",
       "name-matched"},
      {"㈱伊藤組土建", "札幌市中央区北4条西4丁目1", "business", "0608554", "伊藤組土建　（株）", "name-matched",
       "name-matched"},
      // three codes of one name at the address: the town's code, as without the name
      {"産業能率大学", "東京都世田谷区等々力６丁目３９－１５", "town", "1580082", "", "several-offices", "several-offices"},
      // no office's name: the town's answer, the text after the address said
      {"セブンイレブン", "東京都新宿区西新宿2-8-1", "town", "1600023", "", "", "text-after-address", false},
  };
  // The names in the text, one line each.
  QByteArray lines;
  std::vector<std::pair<QString, const Case*>> asked;  // each line with its case and what it expects
  for (const Case& c : cases) {
    const QString name = QString::fromUtf8(c.name), address = QString::fromUtf8(c.address);
    asked.emplace_back(address + u' ' + name, &c);
    if (c.before) asked.emplace_back(name + u' ' + address, &c);
  }
  for (const auto& [line, c] : asked) lines += line.toUtf8() + "\n";
  const CommandRun r = lookup({"--db", wholeCountry()}, lines);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList answers = linesOf(r.out);
  ASSERT_EQ(answers.size(), qsizetype(asked.size()));
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const auto& [line, c] = asked[i];
    const QStringList columns = answers[qsizetype(i)].split(u'\t');
    const bool after = line.startsWith(QString::fromUtf8(c->address));
    EXPECT_EQ(columns.value(1) + u' ' + columns.value(2) + u' ' + columns.value(8),
              QString::fromUtf8(c->level) + u' ' + QString::fromUtf8(c->code) + u' ' +
                  QString::fromUtf8(after ? c->reasonsAfter : c->reasons))
        << line.toStdString();
  }
  // A name that decides nothing leaves the answer of the address alone: the same code and records.
  QStringList pairs = {"--db", wholeCountry()};
  for (const Case& c : cases) {
    if (std::string_view(c.level) != "business") pairs << c.address << QString::fromUtf8(c.address) + u' ' + c.name;
  }
  const QStringList paired = linesOf(lookup(pairs).out);
  ASSERT_EQ(paired.size(), pairs.size() - 2);
  for (qsizetype i = 0; i + 1 < paired.size(); i += 2) {
    EXPECT_EQ(paired[i + 1].split(u'\t').mid(1, 7), paired[i].split(u'\t').mid(1, 7)) << paired[i + 1].toStdString();
  }

  // The names in a cell of their own.
  QByteArray list = "名称,住所\r\n";
  for (const Case& c : cases) list += QByteArray(c.name) + ",\"" + c.address + "\"\r\n";
  const CommandRun csv = lookup({"--db", wholeCountry(), "--csv", "--header", "--column", "2", "--name-column", "1",
                                 "--add", "code,business,level,reasons"},
                                list);
  ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
  const QStringList records = linesOf(csv.out);
  ASSERT_EQ(records.size(), qsizetype(cases.size()) + 1);
  EXPECT_EQ(records[0], "名称,住所,郵便番号(ハイフンなし),事業所名,判定,判定理由\r");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(records[qsizetype(i) + 1], QString::fromUtf8(c.name) + QStringLiteral(",\"") + QString::fromUtf8(c.address) +
                                             QStringLiteral("\",") + QString::fromUtf8(c.code) + u',' +
                                             QString::fromUtf8(c.business) + u',' + QString::fromUtf8(c.level) + u',' +
                                             QString::fromUtf8(c.reasons) + u'\r')
        << c.name;
  }
}

// An old Macintosh list (a lone CR after each line) is read line by line, as LF and CR LF are,
// in the lines and as CSV.
TEST(LookupProgram, EveryLineEndEndsAQuery) {
  const QList<QByteArray> queries = {"札幌市中央区大通西25丁目3-1", "1600022", "東京都新宿区西新宿2-8-1"};
  struct Case {
    QStringList options;
    QByteArray (*line)(qsizetype i, const QByteArray& query);
  };
  const std::vector<Case> cases = {
      {{}, [](qsizetype, const QByteArray& q) { return q; }},
      {{"--csv", "--column", "2"}, [](qsizetype i, const QByteArray& q) { return QByteArray::number(i) + "," + q; }},
  };
  for (const Case& c : cases) {
    QStringList answers;
    for (const char* end : {"\n", "\r\n", "\r"}) {
      QByteArray input;
      for (qsizetype i = 0; i < queries.size(); ++i) input += c.line(i, queries[i]) + end;
      const CommandRun r = lookup(QStringList{"--db", wholeCountry()} + c.options, input);
      const std::string what = c.options.join(' ').toStdString() + " with " + QByteArray(end).toPercentEncoding().toStdString();
      EXPECT_EQ(r.exitCode, 0) << what << ": " << r.err.toStdString();
      // The lines keep LF; a list keeps its own line ends.
      QStringList got = QString::fromUtf8(r.out).split(QRegularExpression("\r\n|\r|\n"), Qt::SkipEmptyParts);
      EXPECT_EQ(got.size(), queries.size()) << what << ": " << r.out.toStdString();
      if (answers.isEmpty()) answers = got;
      EXPECT_EQ(got, answers) << what;
    }
    ASSERT_EQ(answers.size(), queries.size());
    EXPECT_TRUE(answers[2].contains("0023")) << answers[2].toStdString();
  }
}

// The shell empties a file given to > before the program starts: writing a list's result over
// the list that way is refused with the safe form, and --output is that safe form.
TEST(LookupProgram, AnOutputOverTheInputIsRefusedAndOutputReplacesItSafely) {
  TempDir dir;
  const QString list = dir.file("list.csv");
  const QByteArray original = "1,1600022\r\n2,東京都新宿区西新宿2-8-1\r\n";
  const auto shell = [&](const QString& redirect) {
    QProcess p;
    p.start("/bin/sh", {"-c", "exec \"$0\" --db \"$1\" --csv \"$2\" " + redirect + " \"$2\"", TELMARO_LOOKUP_EXE,
                        wholeCountry(), list});
    p.waitForFinished(60000);
    return CommandRun{p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
  };
  for (const QString& redirect : {QString(">"), QString(">>")}) {
    test::writeFile(list, original);
    const CommandRun r = shell(redirect);
    EXPECT_EQ(r.exitCode, 2) << redirect.toStdString();
    EXPECT_TRUE(r.err.startsWith("telmaro-lookup: standard output is " + list + ", the list being read"))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("use --output " + list)) << r.err.toStdString();
    // > has emptied it, >> has left it as it was: nothing is added to it either way.
    EXPECT_EQ(test::readFile(list), redirect == ">" ? QByteArray() : original) << redirect.toStdString();
  }

  test::writeFile(list, original);
  QFile::setPermissions(list, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  const CommandRun r = lookup({"--db", wholeCountry(), "--csv", list, "-o", list});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(test::readFile(list), "1,1600022,160-0022,東京都新宿区新宿,code\r\n"
                                  "2,東京都新宿区西新宿2-8-1,160-0023,東京都新宿区西新宿,town\r\n");
  // Owner, group and others (Qt's "user" flags say what this process may do).
  EXPECT_EQ(QFile::permissions(list) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.csv"});
}

}  // namespace
}  // namespace telmaro
