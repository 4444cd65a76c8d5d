// The prefecture and city pick lists. Each fill opens its own connection, runs one query, adds
// one entry per row and closes everything on every path.
#include "search/PickLists.h"

#include "platform/MessageBoxes.h"
#include "db/Database.h"
#include "search/QueryText.h"
#include "search/RowLoader.h"
#include "db/Schema.h"

namespace telmaro {

QString cityListQuery(int k) {
  const qint64 lower = qint64(k) * 1000;
  const qint64 upper = (qint64(k) + 1) * 1000;
  return QStringLiteral("SELECT Min(ID) AS ID, 市区町村名漢字 ") + QStringLiteral("From ZIPDATA ") +
         QStringLiteral("Where [地方自治体コード] >= ") + QString::number(lower) +
         QStringLiteral(" And [地方自治体コード] < ") + QString::number(upper) + QStringLiteral(" ") +
         QStringLiteral("GROUP BY [地方自治体コード],市区町村名漢字 ") +
         QStringLiteral(" ORDER BY [地方自治体コード],市区町村名漢字 ");
}

namespace {

// Runs sql on table and adds the text of field name of every row to list. Returns the first
// failure; a table that is a view or a virtual table is refused before the query runs. A Null
// fails as the field's invalid use, unless nullRows is given: then the row keeps its place as
// an empty entry and its number (from 1) is appended to nullRows.
DbStatus fillFrom(PickList& list, const QString& databasePath, const QString& table, const QString& sql,
                  const QString& name, QList<int>* nullRows = nullptr) {
  Connection conn;
  if (DbStatus failed = conn.open(databasePath)) return failed;
  if (DbStatus refused = conn.requireOrdinaryTable(table)) return refused;
  DbResult<Recordset> rs = conn.execute(sql);
  if (!rs) return rs.error();
  const DbResult<int> at = rs->fieldIndex(name);
  if (!at && !rs->eof()) return at.error();
  for (int row = 1; !rs->eof(); ++row) {
    std::optional<QString> text = rs->value(*at);
    if (!text && !nullRows) return invalidUseOfNull(name);
    if (!text) nullRows->append(row);
    list.add(text.value_or(QString()));
    if (DbStatus failed = rs->moveNext()) return failed;
  }
  return std::nullopt;
}

// The note after a prefecture list with rows whose name is Null, one line a row.
QString nullPrefectureNote(const QList<int>& rows) {
  QStringList lines;
  for (int row : rows) {
    lines << QStringLiteral("県TBL の %1 行目（県CD の順）の県名が Null のため、都道府県の一覧の %1 番目を空欄にしました。")
                 .arg(row);
  }
  return lines.join(u'\r');
}

}  // namespace

bool F_setKEN(PickList& prefList, const QString& databasePath, MessageBoxes& boxes) {
  prefList.clear();
  prefList.add(kAllPrefectures);
  prefList.setText(kAllPrefectures);
  // A prefecture's place in the list is its code range, so a row without a name keeps its place
  // (empty) rather than end the list there and move every later prefecture onto another's codes.
  QList<int> nullRows;
  const DbStatus failed =
      fillFrom(prefList, databasePath, schema::kPrefTable, schema::kPrefListQuery, schema::kPrefName, &nullRows);
  if (!nullRows.isEmpty()) boxes.ok(nullPrefectureNote(nullRows));
  if (failed) boxes.ok(failed->description);
  return failed.has_value() || !nullRows.isEmpty();
}

bool F_setCITY(PickList& cityList, int k, const QString& databasePath, MessageBoxes& boxes) {
  cityList.clear();
  cityList.add(kCityPlaceholder);
  cityList.setText(kCityPlaceholder);
  if (DbStatus failed = fillFrom(cityList, databasePath, schema::kZipTable, cityListQuery(k), schema::kCityKanji)) {
    boxes.ok(failed->description);
    return true;
  }
  cityList.setFocus();
  return false;
}

void cmbKEN_Click(int index, PickList& cityList, const QString& databasePath, MessageBoxes& boxes) {
  if (index == 0) {
    cityList.clear();
  } else {
    F_setCITY(cityList, index, databasePath, boxes);
  }
}

}  // namespace telmaro
