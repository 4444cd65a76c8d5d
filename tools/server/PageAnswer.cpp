// The web page's answer.
#include "server/PageAnswer.h"

#include "address/AddressIndex.h"
#include "address/AddressReasonText.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "input/SearchInput.h"
#include "input/WidthForms.h"
#include "lookup/AnswerLines.h"
#include "search/DetailFields.h"
#include "search/QueryText.h"
#include "search/RowLoader.h"
#include "server/ServedDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace telmaro::server {
namespace {

// The row the window's list holds for a record the engine offers: the cells detailFieldsOf
// reads (ResultRow's columns), with " " where the loader writes it for a Null.
ResultRow rowOf(const AddressCandidate& c) {
  const auto orBlank = [](const QString& s) { return s.isEmpty() ? QStringLiteral(" ") : s; };
  ResultRow row;
  row.sub[1] = c.code.size() == 7 ? c.code.left(3) + u'-' + c.code.mid(3) : c.code;
  row.sub[2] = c.prefecture;
  row.sub[3] = c.city;
  row.sub[4] = orBlank(c.town);
  row.sub[6] = QStringLiteral("%1").arg(c.cityCode, 5, 10, QLatin1Char('0'));
  if (c.business.isEmpty()) {
    row.sub[5] = orBlank(c.note);
    row.sub[7] = orBlank(c.prefectureKana);
    row.sub[8] = orBlank(c.cityKana);
    row.sub[9] = orBlank(c.townKana);
  } else {
    row.sub[5] = c.business;
    row.sub[7] = QStringLiteral(" ");
    row.sub[8] = orBlank(c.cityKana);
    row.sub[9] = orBlank(c.townKana);
    row.sub[10] = c.businessKana;
  }
  return row;
}

QJsonObject recordOf(const ResultRow& row, const QString& note, const QString& business) {
  const bool businessRow = isBusinessRow(row);
  const std::array<QString, kDetailFieldCount> fields = detailFieldsOf(row);
  QJsonArray texts, names;
  for (int i = 0; i < kDetailFieldCount; ++i) {
    texts.append(clipboardText(fields[std::size_t(i)]));
    names.append(detailFieldName(i, businessRow));
  }
  QJsonObject o;
  o.insert(QStringLiteral("code"), fields[0]);
  o.insert(QStringLiteral("note"), note);
  o.insert(QStringLiteral("business"), business);
  o.insert(QStringLiteral("fields"), texts);
  o.insert(QStringLiteral("names"), names);
  return o;
}

// The text as the kana the database writes (half-width katakana, without blanks), or "" when it
// holds anything else.
QString kanaKey(const QString& text) {
  QString key = halfWidthForm(withoutControls(text));
  key.remove(u' ');
  for (QChar c : key) {
    if (c.unicode() < 0xFF66 || c.unicode() > 0xFF9F) return {};
  }
  return key;
}

// The records whose kana begin with key, as the window's search lists them; total gets how many.
QJsonArray kanaRecords(const QString& path, const QString& key, int& total) {
  QJsonArray records;
  Connection connection;
  if (connection.open(path) || connection.requireOrdinaryTable(schema::kZipTable)) return records;
  const QueryText query = buildQueryText(u"KANA", key, MatchKind::Prefix, 0, -1, QString());
  DbResult<Recordset> rs = connection.execute(query.sql, query.values);
  if (!rs) return records;
  RowLimits limits;
  limits.maxRows = 20'000;
  const RowLoad load = loadRows(*rs, limits);
  total = int(load.rows.size());
  for (std::size_t i = 0; i < load.rows.size() && records.size() < kPageMaxRecords; ++i) {
    const ResultRow row = load.rows.row(i);
    const bool business = isBusinessRow(row);
    records.append(recordOf(row, business ? QString() : row.sub[5].trimmed(), business ? row.sub[5] : QString()));
  }
  return records;
}

}  // namespace

std::string pageAnswerJson(const QString& text, const DataSnapshot& data) {
  const AddressAnswer answer = data.index->resolve(text);
  std::string line;
  lookup::AnswerLines(lookup::AnswerLines::Form::Json).append(line, text, answer);
  QJsonObject page;
  page.insert(QStringLiteral("answer"), QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
  page.insert(QStringLiteral("reading"), answer.read.joined());
  QJsonArray reasons;
  for (AddressReason r : answer.reasons.list()) reasons.append(addressReasonText(r, answer));
  page.insert(QStringLiteral("reasons"), reasons);

  QJsonArray records;
  int total = 0;
  const QString key = answer.level == AddressLevel::None ? kanaKey(text) : QString();
  if (!key.isEmpty()) {
    page.insert(QStringLiteral("kind"), QStringLiteral("kana"));
    records = kanaRecords(data.path, key, total);
  } else {
    page.insert(QStringLiteral("kind"), QStringLiteral("address"));
    total = int(answer.candidates.size());
    for (const AddressCandidate& c : answer.candidates) {
      if (records.size() >= kPageMaxRecords) break;
      records.append(recordOf(rowOf(c), c.note, c.business));
    }
  }
  page.insert(QStringLiteral("records"), records);
  page.insert(QStringLiteral("total"), total);
  std::string json = QJsonDocument(page).toJson(QJsonDocument::Compact).toStdString();
  json += '\n';
  return json;
}

}  // namespace telmaro::server
