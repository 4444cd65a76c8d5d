// Result-row loading. The field positions are looked up once per record set; each row then
// reads its values by position and hands them to the rows' builder as the engine holds them.
#include "search/RowLoader.h"

#include "db/Database.h"
#include "db/Schema.h"


namespace telmaro {

DbError invalidUseOfNull(QStringView field) {
  return DbError{kErrInvalidNull, QStringLiteral("Invalid use of Null: %1").arg(field)};
}

QString RowLoad::nullMessage() const {
  if (nullRows == 0) return {};
  return invalidUseOfNull(nullFields.join(QStringLiteral(", "))).description +
         QStringLiteral("\r%1 件のレコードを表示していません。").arg(nullRows);
}

namespace {

// One field of the record set, found by name once.
class Field {
 public:
  Field(const Recordset& rs, const QString& name) : name_(name) {
    const DbResult<int> index = rs.fieldIndex(name);
    at_ = index ? *index : -1;  // kErrFieldMissing is silent: the field's steps take their Null branch
  }
  bool missing() const { return at_ < 0; }
  const QString& name() const { return name_; }
  Recordset::Cell read(const Recordset& rs) const { return at_ < 0 ? Recordset::Cell{} : rs.cell(at_); }

 private:
  QString name_;
  int at_ = -1;
};

class RowBuilder {
 public:
  RowBuilder(const Recordset& rs, RowLoad& load)
      : rs_(rs),
        load_(load),
        id_(rs, schema::kId),
        zip_(rs, schema::kZipCode),
        prefKanji_(rs, schema::kPrefKanji),
        cityKanji_(rs, schema::kCityKanji),
        townKanji_(rs, schema::kTownKanji),
        cityCode_(rs, schema::kCityCode),
        prefKana_(rs, schema::kPrefKana),
        cityKana_(rs, schema::kCityKana),
        townKana_(rs, schema::kTownKana),
        companyKanji_(rs, schema::kCompanyKanji),
        companyKana_(rs, schema::kCompanyKana),
        commentKanji_(rs, schema::kCommentKanji),
        commentKana_(rs, schema::kCommentKana) {}

  // Sets every cell of out's current row from the current record. False when the record has a
  // Null in a field shown unchanged: the row is to be left out.
  bool build(ResultRows::Builder& out) {
    nullHere_ = false;
    required(out, 1, zip_);
    required(out, 0, id_);
    required(out, 2, prefKanji_);
    required(out, 3, cityKanji_);
    orBlank(out, 4, townKanji_);
    required(out, 6, cityCode_);
    orBlank(out, 7, prefKana_);
    orBlank(out, 8, cityKana_);
    orBlank(out, 9, townKana_);
    // The business name wins when the field exists and holds a value; otherwise the comment.
    const Recordset::Cell company = companyKanji_.read(rs_);
    if (company.kind != Recordset::Cell::Kind::Null) {
      put(out, 5, company);
      const Recordset::Cell kana = companyKana_.read(rs_);
      if (kana.kind == Recordset::Cell::Kind::Null) {
        out.setEmpty(10);  // Null or missing: "", not " "
      } else {
        put(out, 10, kana);
      }
    } else {
      orBlank(out, 5, commentKanji_);
      orBlank(out, 10, commentKana_);
    }
    return !nullHere_;
  }

 private:
  static void put(ResultRows::Builder& out, int column, const Recordset::Cell& cell) {
    if (cell.kind == Recordset::Cell::Kind::Integer) {
      out.setInteger(column, cell.number);
    } else {
      out.setText(column, cell.text);
    }
  }

  void orBlank(ResultRows::Builder& out, int column, const Field& field) {
    const Recordset::Cell cell = field.read(rs_);
    if (cell.kind == Recordset::Cell::Kind::Null) {
      out.setBlank(column);
    } else {
      put(out, column, cell);
    }
  }

  // A field that must hold a value: empty (and nothing counted) when the field is missing; a
  // Null is counted against the row.
  void required(ResultRows::Builder& out, int column, const Field& field) {
    const Recordset::Cell cell = field.read(rs_);
    if (cell.kind != Recordset::Cell::Kind::Null) {
      put(out, column, cell);
      return;
    }
    out.setEmpty(column);
    if (field.missing()) return;
    if (!nullHere_) ++load_.nullRows;
    nullHere_ = true;
    if (!load_.nullFields.contains(field.name())) load_.nullFields.append(field.name());
  }

  const Recordset& rs_;
  RowLoad& load_;
  bool nullHere_ = false;
  Field id_, zip_, prefKanji_, cityKanji_, townKanji_, cityCode_, prefKana_, cityKana_, townKana_;
  Field companyKanji_, companyKana_, commentKanji_, commentKana_;
};

// n with a comma between groups of three digits.
QString groupedDigits(std::size_t n) {
  QString digits = QString::number(qulonglong(n));
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
  return digits;
}

DbError tooManyRows(const RowLimits& limits) {
  return DbError{kErrTooManyRows,
                 QStringLiteral("検索結果が多すぎるため、表示を中止しました（%1 件まで）。条件を絞って検索してください。")
                     .arg(groupedDigits(limits.maxRows))};
}

}  // namespace

RowLoad loadRows(Recordset& rs, const RowLimits& limits) {
  RowLoad load;
  ResultRows::Builder out;
  RowBuilder builder(rs, load);
  while (!rs.eof()) {
    if (builder.build(out)) {
      if (out.size() >= limits.maxRows || out.memoryBytes() > limits.maxBytes) {
        load.failed = tooManyRows(limits);
        return load;  // the rows built so far go with the builder
      }
      out.commit();
    } else {
      out.discard();
    }
    if (DbStatus failed = rs.moveNext()) {
      load.failed = std::move(failed);
      return load;
    }
  }
  load.rows = out.finish();
  return load;
}

}  // namespace telmaro
