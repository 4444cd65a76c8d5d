// The reader of Japan Post's business-office file (JIGYOSYO.CSV, 大口事業所).
#pragma once

#include "mkdb/PostalRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace telmaro::mkdb {

inline constexpr size_t kJigyosyoColumns = 13;

// Reads the whole file's bytes (CP932, or UTF-8 as decodeInput tells) and gives sink one
// record per row, in file order: 会社名漢字 and 会社名カタカナ from columns 3 and 2 (the kana
// as written), 町域名漢字 the town area followed by the block and number (columns 6 and 7),
// the three kana name fields and the comments Null. Empty fields are Null. Returns the first
// failure with fileName and its line; records before it have already gone to sink.
std::optional<InputError> readJigyosyo(std::string_view bytes, const std::string& fileName, const RecordSink& sink);

}  // namespace telmaro::mkdb
