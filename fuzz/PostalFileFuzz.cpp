// Fuzz targets: the readers of Japan Post's town file (KEN_ALL, CP932 or UTF-8), business file
// (JIGYOSYO) and zip archives. Besides not crashing, every record a reader delivers must be one
// the database can hold: a 7-digit postal code, a municipality code of a known prefecture, and
// UTF-8 text throughout. Build with -DPOSTAL_FILE_READER=kenall, jigyosyo or zip.
#include "mkdb/InputFile.h"
#include "mkdb/JigyosyoReader.h"
#include "mkdb/KenAllReader.h"

#include <QByteArray>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool isUtf8(const std::string& s) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)decoder.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
  return !decoder.hasError();
}

[[maybe_unused]] void check(const telmaro::mkdb::PostalRecord& r) {
  if (r.zipCode.size() != 7) std::abort();
  for (char c : r.zipCode) {
    if (c < '0' || c > '9') std::abort();
  }
  if (r.cityCode < 1000 || r.cityCode > 47999) std::abort();
  for (const std::optional<std::string>* f :
       {&r.townKanji, &r.prefKana, &r.cityKana, &r.townKana, &r.companyKanji, &r.companyKana, &r.commentKanji,
        &r.commentKana}) {
    if (*f && !isUtf8(**f)) std::abort();
  }
  if (!isUtf8(r.prefKanji) || !isUtf8(r.cityKanji)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
#if POSTAL_FILE_READER_KENALL
  (void)telmaro::mkdb::readKenAll(bytes, "KEN_ALL.CSV", check);
#elif POSTAL_FILE_READER_JIGYOSYO
  (void)telmaro::mkdb::readJigyosyo(bytes, "JIGYOSYO.CSV", [](const telmaro::mkdb::PostalRecord& r) {
    check(r);
    if (r.prefKana || r.cityKana || r.townKana) std::abort();  // business rows carry no kana names
  });
#else
  std::string csv;
  std::string entry;
  (void)telmaro::mkdb::extractCsv(bytes, "ken_all.zip", telmaro::mkdb::kTownEntryNames, csv, entry);
#endif
  return 0;
}
