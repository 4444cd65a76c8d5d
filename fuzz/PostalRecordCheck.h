// What every record a reader of Japan Post's files delivers must be, for the fuzz targets: one the
// database can hold (a 7-digit postal code, a municipality code of a known prefecture, UTF-8 text
// throughout) and within the readers' limits (a name field no longer than one CSV field may be,
// a joined town name or comment no longer than its rows allow). Aborts otherwise.
#pragma once

#include "mkdb/CsvReader.h"
#include "mkdb/FieldChecks.h"
#include "mkdb/KenAllReader.h"
#include "mkdb/PostalRecord.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdlib>
#include <string>

namespace telmaro::fuzz {

inline bool isUtf8(const std::string& s) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)decoder.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
  return !decoder.hasError();
}

inline void checkRecord(const mkdb::PostalRecord& r) {
  if (r.zipCode.size() != 7) std::abort();
  for (char c : r.zipCode) {
    if (c < '0' || c > '9') std::abort();
  }
  if (r.cityCode < 1000 || r.cityCode > 47999) std::abort();
  const auto within = [](const std::string& s, size_t characters) {
    if (!isUtf8(s) || mkdb::characterCount(s) > characters) std::abort();
  };
  // A kana field of the UTF-8 edition is turned into half-width kana, where a voiced kana takes
  // two characters (ガ → ｶﾞ).
  const size_t field = mkdb::kMaxFieldCharacters;
  within(r.prefKanji, field);
  within(r.cityKanji, field);
  if (r.companyKanji) within(*r.companyKanji, field);
  for (const std::optional<std::string>* f : {&r.prefKana, &r.cityKana, &r.companyKana}) {
    if (*f) within(**f, 2 * field);
  }
  // Joined over a town's rows; a business row's town joins two fields.
  const size_t joined = static_cast<size_t>(mkdb::kMaxRowsPerTown) * field;
  for (const std::optional<std::string>* f : {&r.townKanji, &r.commentKanji}) {
    if (*f) within(**f, joined);
  }
  for (const std::optional<std::string>* f : {&r.townKana, &r.commentKana}) {
    if (*f) within(**f, 2 * joined);
  }
}

}  // namespace telmaro::fuzz
