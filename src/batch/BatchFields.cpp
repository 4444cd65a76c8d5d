// The added fields' names and texts.
#include "batch/BatchFields.h"

#include "batch/BatchOutcome.h"

#include <QList>

#include <algorithm>
#include <array>

namespace telmaro {
namespace {

constexpr std::array<BatchFieldName, kBatchFieldCount> kFields = {{
    {BatchField::Code, "code", "郵便番号(ハイフンなし)"},
    {BatchField::CodeHyphen, "code-hyphen", "郵便番号"},
    {BatchField::Address, "address", "住所"},
    {BatchField::Prefecture, "prefecture", "都道府県名"},
    {BatchField::City, "city", "市区町村名"},
    {BatchField::Town, "town", "町域名"},
    {BatchField::Business, "business", "事業所名"},
    {BatchField::Kana, "kana", "住所カナ"},
    {BatchField::Level, "level", "判定"},
    {BatchField::Candidates, "candidates", "候補数"},
    {BatchField::Reasons, "reasons", "判定理由"},
    {BatchField::Normalized, "normalized", "住所(正規化)"},
    {BatchField::History, "history", "旧名称・旧番号"},
}};

constexpr bool inTheEnumsOrder() {
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (std::size_t(kFields[i].field) != i) return false;
  return true;
}
static_assert(inTheEnumsOrder(), "kFields is looked up by BatchField");

const BatchFieldName& nameOf(BatchField field) { return kFields[std::size_t(field)]; }

}  // namespace

std::span<const BatchFieldName> batchFieldNames() { return kFields; }

QString batchFieldHeader(BatchField field) { return QString::fromUtf8(nameOf(field).header); }

QString batchFieldOption(BatchField field) { return QString::fromLatin1(nameOf(field).option); }

std::vector<BatchField> defaultBatchFields() {
  return {BatchField::CodeHyphen, BatchField::Address, BatchField::Level};
}

std::optional<std::vector<BatchField>> parseBatchFields(QStringView list, QString* unknown) {
  std::vector<BatchField> fields;
  for (QStringView name : list.split(u',')) {
    name = name.trimmed();
    const auto found = std::find_if(kFields.begin(), kFields.end(),
                                    [&](const BatchFieldName& f) { return name == QLatin1StringView(f.option); });
    if (found == kFields.end()) {
      if (unknown) *unknown = name.toString();
      return std::nullopt;
    }
    fields.push_back(found->field);
  }
  return fields;
}

QString batchFieldText(const BatchOutcome& o, BatchField field) {
  const std::optional<AddressCandidate>& r = o.record;
  switch (field) {
    case BatchField::Code:
      return r && o.codeDecided ? r->code : QString();
    case BatchField::CodeHyphen:
      return r && o.codeDecided && r->code.size() == 7 ? r->code.left(3) + u'-' + r->code.mid(3)
             : r && o.codeDecided                      ? r->code
                                                       : QString();
    case BatchField::Address:
      return r && o.addressDecided ? r->prefecture + r->city + r->town : QString();
    case BatchField::Prefecture:
      return r && o.prefectureDecided ? r->prefecture : QString();
    case BatchField::City:
      return r && o.cityDecided ? r->city : QString();
    case BatchField::Town:
      return r && o.addressDecided ? r->town : QString();
    case BatchField::Business:
      return r && o.addressDecided ? r->business : QString();
    case BatchField::Kana:
      return r && o.addressDecided && r->business.isEmpty() ? r->prefectureKana + r->cityKana + r->townKana
                                                            : QString();
    case BatchField::Level:
      return o.verdict == BatchVerdict::Chosen ? QStringLiteral("chosen") : addressLevelName(o.level);
    case BatchField::Candidates:
      return QString::number(o.candidates);
    case BatchField::Reasons:
      return o.verdict == BatchVerdict::Chosen ? QString() : o.reasons.names().join(u',');
    case BatchField::Normalized:
      return o.verdict == BatchVerdict::Chosen ? QString() : o.normalized;
    case BatchField::History:
      return o.verdict == BatchVerdict::Chosen || !o.history ? QString()
                                                             : o.history->written + u' ' + o.history->lastEdition;
  }
  return QString();
}

void batchFieldTexts(const BatchOutcome& outcome, std::span<const BatchField> fields, std::vector<QString>& cells) {
  cells.clear();
  for (BatchField field : fields) cells.push_back(batchFieldText(outcome, field));
}

}  // namespace telmaro
