// Scoring the sample's columns, and the headers of a name column.
#include "batch/ColumnProposal.h"

#include "batch/BatchOutcome.h"
#include "csv/CsvRecord.h"

#include <algorithm>
#include <array>
#include <vector>

namespace telmaro {
namespace {

// What lists call a column of the places' names. A header that is one of these or ends with one
// names such a column: 社名 covers 会社名 and 送付先会社名, 名称 covers 施設の名称 and 氏名・名称.
constexpr std::array<const char16_t*, 20> kNameHeaders = {
    u"名称",   u"宛名",   u"社名",   u"会社名", u"企業名", u"法人名",   u"団体名",   u"組織名", u"施設名", u"事業所名",
    u"事業者名", u"学校名", u"大学名", u"病院名", u"機関名", u"店名", u"店舗名", u"官公庁名", u"勤務先名", u"屋号",
};
// ... but a header with one of these names a part of the address (市区町村名称, 住所名称).
constexpr std::array<const char16_t*, 5> kAddressHeaders = {u"住所", u"都道府県", u"市区町村", u"町域", u"郵便"};

// The header's text without blanks and the brackets or quotes around it (【施設名】, "名称").
QString bareHeader(QStringView cell) {
  QString text;
  for (QChar c : cell)
    if (!c.isSpace()) text += c;
  static const QString opening = QStringLiteral("【[［(（「『\"“"), closing = QStringLiteral("】]］)）」』\"”");
  while (text.size() >= 2 && opening.contains(text.front()) && closing.contains(text.back())) text = text.mid(1).chopped(1);
  return text;
}

int score(const AddressAnswer& answer) {
  switch (batchOutcome(answer).verdict) {
    case BatchVerdict::Decided:
    case BatchVerdict::Chosen:
    case BatchVerdict::Unsure:  // a code written all the same: the cell is an address
      return 2;
    case BatchVerdict::Several:
      return 1;
    case BatchVerdict::NotFound:
      return 0;
  }
  return 0;
}

}  // namespace

ColumnProposal proposeColumn(std::span<const CsvRecord> sample, const AddressResolver& resolve,
                             std::optional<bool> header) {
  if (sample.size() > std::size_t(kProposalSample)) sample = sample.first(std::size_t(kProposalSample));
  // scores[r][c]: record r's cell c.
  std::vector<std::vector<int>> scores(sample.size());
  std::size_t columns = 0;
  for (std::size_t r = 0; r < sample.size(); ++r) {
    const CsvRecord& record = sample[r];
    if (!record.sound() || record.cells.empty()) continue;
    for (const QString& cell : record.cells) scores[r].push_back(score(resolve(cell, {})));
    columns = std::max(columns, record.cells.size());
  }
  // A header's cells read as nothing, so the first record counts unless it is known to be one.
  const std::size_t from = header.value_or(false) ? 1 : 0;

  ColumnProposal proposal;
  int best = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    int total = 0;
    for (std::size_t r = from; r < scores.size(); ++r) total += c < scores[r].size() ? scores[r][c] : 0;
    if (total > best) {
      best = total;
      proposal.column = int(c);
    }
  }
  if (header.has_value()) {
    proposal.header = *header;
  } else if (proposal.column && !scores.empty() && !scores[0].empty()) {
    const std::size_t c = std::size_t(*proposal.column);
    int others = 0, reading = 0;
    for (std::size_t r = 1; r < scores.size(); ++r) {
      if (scores[r].empty()) continue;
      ++others;
      if (c < scores[r].size() && scores[r][c] > 0) ++reading;
    }
    const bool firstReads = c < scores[0].size() && scores[0][c] > 0;
    proposal.header = !firstReads && others > 0 && 2 * reading >= others;
  }
  return proposal;
}

std::optional<int> proposeNameColumn(std::span<const QString> header, int addressColumn) {
  for (std::size_t c = 0; c < header.size(); ++c) {
    if (int(c) == addressColumn) continue;
    const QString text = bareHeader(header[c]);
    const auto in = [&](const char16_t* word) { return text.contains(QStringView(word)); };
    const auto ends = [&](const char16_t* word) { return text.endsWith(QStringView(word)); };
    if (std::none_of(kAddressHeaders.begin(), kAddressHeaders.end(), in) &&
        std::any_of(kNameHeaders.begin(), kNameHeaders.end(), ends)) {
      return int(c);
    }
  }
  return std::nullopt;
}

}  // namespace telmaro
