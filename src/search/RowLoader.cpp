// Result-row loading. The field positions are looked up once per record set; each row then
// reads its values by position.
#include "search/RowLoader.h"

#include "platform/MessageBoxes.h"
#include "search/Database.h"
#include "search/Schema.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

namespace telmaro {

DbError invalidUseOfNull(QStringView field) {
  return DbError{kErrInvalidNull, QStringLiteral("Invalid use of Null: %1").arg(field)};
}

QString cityCodeText(const QString& value) {
  bool ok = false;
  qlonglong n = value.toLongLong(&ok);
  if (!ok) {
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 9e15) return value;
    n = std::llround(d);
  }
  const QString digits = QString::number(n < 0 ? -n : n).rightJustified(5, u'0');
  return n < 0 ? u'-' + digits : digits;
}

namespace {

bool isAscii(QByteArrayView bytes) {
  for (char b : bytes) {
    if (static_cast<unsigned char>(b) >= 0x80) return false;
  }
  return true;
}

QString plainText(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

// The decimal digits of n, at least width of them (zeros in front), then right-aligned with
// blanks in a text of at least fieldWidth characters; a minus sign stands before the digits.
QString decimalText(qint64 n, int width, int fieldWidth) {
  char digits[24];
  int len = 0;
  quint64 magnitude = n < 0 ? 0 - quint64(n) : quint64(n);
  do {
    digits[len++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  while (len < width) digits[len++] = '0';
  if (n < 0) digits[len++] = '-';
  QString out(std::max(len, fieldWidth), u' ');
  QChar* end = out.data() + out.size();
  for (int i = 0; i < len; ++i) end[-1 - i] = QLatin1Char(digits[i]);
  return out;
}

// The id right-aligned in seven characters; a longer number whole.
QString idText(QByteArrayView bytes) { return QString::fromUtf8(bytes).rightJustified(7, u' '); }
QString idNumber(qint64 n) { return decimalText(n, 1, 7); }

// The first three characters, "-", the last four.
QString zipText(QByteArrayView bytes) {
  if (!isAscii(bytes)) {
    const QString zip = QString::fromUtf8(bytes);
    return zip.left(3) + u'-' + zip.right(4);
  }
  const QByteArrayView head = bytes.first(std::min<qsizetype>(3, bytes.size()));
  const QByteArrayView tail = bytes.last(std::min<qsizetype>(4, bytes.size()));
  QString out(head.size() + 1 + tail.size(), Qt::Uninitialized);
  QChar* at = out.data();
  for (char c : head) *at++ = QLatin1Char(c);
  *at++ = u'-';
  for (char c : tail) *at++ = QLatin1Char(c);
  return out;
}

// 地方自治体コード in format "00000".
QString codeText(QByteArrayView bytes) { return cityCodeText(QString::fromUtf8(bytes)); }
QString codeNumber(qint64 n) { return decimalText(n, 5, 0); }

// One field of the record set, read by position. Names and codes repeat from one record to the
// next (the records come grouped by municipality): a sharing column gives a value equal to the
// previous row's that row's string instead of making a new one. Fields the engine holds as
// integers are read as numbers, without a detour through text.
class Column {
 public:
  using Format = QString (*)(QByteArrayView);
  using NumberFormat = QString (*)(qint64);
  enum Repeats { Unique, Shared };

  Column(const Recordset& rs, const QString& name, Repeats repeats, Format format = plainText,
         NumberFormat number = nullptr)
      : name_(name), shared_(repeats == Shared), format_(format), number_(number) {
    const DbResult<int> index = rs.fieldIndex(name);
    at_ = index ? *index : -1;  // kErrFieldMissing is silent: the field's steps take their Null branch
  }

  bool missing() const { return at_ < 0; }
  const QString& name() const { return name_; }

  // The formatted value of the current row, or nothing for Null (and for a missing field).
  std::optional<QString> read(const Recordset& rs) {
    if (at_ < 0) return std::nullopt;
    const Recordset::Cell cell = rs.cell(at_);
    switch (cell.kind) {
      case Recordset::Cell::Kind::Null:
        return std::nullopt;
      case Recordset::Cell::Kind::Integer:
        if (number_) {
          if (!shared_) return number_(cell.number);
          if (last_ != Last::Number || cell.number != lastNumber_) {
            text_ = number_(cell.number);
            lastNumber_ = cell.number;
            last_ = Last::Number;
          }
          return text_;
        }
        return fromBytes(QByteArray::number(cell.number));
      case Recordset::Cell::Kind::Text:
        return fromBytes(cell.text);
    }
    return std::nullopt;
  }

 private:
  enum class Last { None, Bytes, Number };

  QString name_;
  bool shared_;
  Format format_;
  NumberFormat number_;
  int at_ = -1;
  Last last_ = Last::None;
  std::string lastBytes_;
  qint64 lastNumber_ = 0;
  QString text_;

  QString fromBytes(QByteArrayView bytes) {
    if (!shared_) return format_(bytes);
    if (last_ != Last::Bytes || QByteArrayView(lastBytes_) != bytes) {
      lastBytes_.assign(bytes.data(), std::size_t(bytes.size()));
      text_ = format_(bytes);
      last_ = Last::Bytes;
    }
    return text_;
  }
};

class RowBuilder {
 public:
  RowBuilder(const Recordset& rs, MessageBoxes& boxes)
      : rs_(rs),
        boxes_(boxes),
        id_(rs, schema::kId, Column::Unique, idText, idNumber),
        zip_(rs, schema::kZipCode, Column::Unique, zipText),
        prefKanji_(rs, schema::kPrefKanji, Column::Shared),
        cityKanji_(rs, schema::kCityKanji, Column::Shared),
        townKanji_(rs, schema::kTownKanji, Column::Unique),
        cityCode_(rs, schema::kCityCode, Column::Shared, codeText, codeNumber),
        prefKana_(rs, schema::kPrefKana, Column::Shared),
        cityKana_(rs, schema::kCityKana, Column::Shared),
        townKana_(rs, schema::kTownKana, Column::Unique),
        companyKanji_(rs, schema::kCompanyKanji, Column::Unique),
        companyKana_(rs, schema::kCompanyKana, Column::Unique),
        commentKanji_(rs, schema::kCommentKanji, Column::Shared),
        commentKana_(rs, schema::kCommentKana, Column::Shared) {}

  // Fills row, a fresh one, from the current record.
  void build(ResultRow& row) {
    // 1-3: postal code, id and the two names put in unchanged.
    if (auto zip = required(zip_)) row.sub[1] = *std::move(zip);
    if (auto id = required(id_)) row.text = *std::move(id);
    if (auto pref = required(prefKanji_)) row.sub[2] = *std::move(pref);
    if (auto city = required(cityKanji_)) row.sub[3] = *std::move(city);
    // 4-6: town area, code, the three kana names.
    row.sub[4] = orBlank(townKanji_);
    if (auto code = required(cityCode_)) row.sub[6] = *std::move(code);
    row.sub[7] = orBlank(prefKana_);
    row.sub[8] = orBlank(cityKana_);
    row.sub[9] = orBlank(townKana_);
    // 7: the business name wins when the field exists and holds a value; otherwise the comment.
    if (std::optional<QString> company = companyKanji_.read(rs_)) {
      row.sub[5] = *std::move(company);
      row.sub[10] = companyKana_.read(rs_).value_or(QString());  // Null or missing: "", not " "
      return;
    }
    row.sub[5] = orBlank(commentKanji_);
    row.sub[10] = orBlank(commentKana_);
  }

 private:
  // A field's value or " " when it is Null or missing.
  QString orBlank(Column& column) {
    std::optional<QString> v = column.read(rs_);
    return v ? *std::move(v) : QStringLiteral(" ");
  }

  // A field that must hold a value: nothing (and no message) when the field is missing; a Null
  // is reported and gives nothing.
  std::optional<QString> required(Column& column) {
    std::optional<QString> v = column.read(rs_);
    if (!v && !column.missing()) boxes_.ok(invalidUseOfNull(column.name()).description);
    return v;
  }

  const Recordset& rs_;
  MessageBoxes& boxes_;
  Column id_, zip_, prefKanji_, cityKanji_, townKanji_, cityCode_, prefKana_, cityKana_, townKana_;
  Column companyKanji_, companyKana_, commentKanji_, commentKana_;
};

}  // namespace

std::vector<ResultRow> loadRows(Recordset& rs, MessageBoxes& boxes) {
  // Rows are built in place in small blocks and moved once into a vector of the exact size at
  // the end: a growing vector of a whole table would move rows again at every growth and ask
  // the system for fresh memory each time. A block (about 74 KB) stays below the size that the
  // allocator serves by mapping fresh pages, so blocks reuse the memory of earlier ones.
  constexpr std::size_t kBlock = 256;
  std::vector<std::vector<ResultRow>> blocks(1);
  blocks.back().reserve(64);
  RowBuilder builder(rs, boxes);
  while (!rs.eof()) {
    if (blocks.back().size() == kBlock) blocks.emplace_back().reserve(kBlock);
    builder.build(blocks.back().emplace_back());
    if (DbStatus failed = rs.moveNext()) {
      boxes.ok(failed->description);
      break;  // the record set is at its end after a failed step
    }
  }
  if (blocks.size() == 1) return std::move(blocks.front());
  std::size_t total = 0;
  for (const auto& block : blocks) total += block.size();
  std::vector<ResultRow> rows;
  rows.reserve(total);
  for (auto& block : blocks) {
    rows.insert(rows.end(), std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    std::vector<ResultRow>().swap(block);
  }
  return rows;
}

}  // namespace telmaro
