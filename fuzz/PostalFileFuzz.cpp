// Fuzz targets: the readers of Japan Post's town file (KEN_ALL, CP932 or UTF-8) and business file
// (JIGYOSYO). Besides not crashing, every record a reader delivers must pass checkRecord.
// Build with -DPOSTAL_FILE_READER_KENALL=1 or -DPOSTAL_FILE_READER_JIGYOSYO=1.
#include "PostalRecordCheck.h"
#include "mkdb/JigyosyoReader.h"
#include "mkdb/KenAllReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
#if POSTAL_FILE_READER_KENALL
  (void)telmaro::mkdb::readKenAll(bytes, "KEN_ALL.CSV", telmaro::fuzz::checkRecord);
#else
  (void)telmaro::mkdb::readJigyosyo(bytes, "JIGYOSYO.CSV", [](const telmaro::mkdb::PostalRecord& r) {
    telmaro::fuzz::checkRecord(r);
    if (r.prefKana || r.cityKana || r.townKana) std::abort();  // business rows carry no kana names
  });
#endif
  return 0;
}
