// The reader of Japan Post's town-area file (KEN_ALL.CSV, or its UTF-8 edition utf_ken_all.csv).
#pragma once

#include "mkdb/PostalRecord.h"

#include <optional>
#include <string>
#include <string_view>

namespace telmaro::mkdb {

inline constexpr size_t kKenAllColumns = 15;

// Most rows one town name may be split over; Japan Post's longest run over a few dozen.
inline constexpr long kMaxRowsPerTown = 100;

// Reads the whole file's bytes, CP932 or UTF-8 (see decodeInput), and gives sink one record per
// town area, in file order:
// - a town name that Japan Post splits over consecutive rows of one postal code (its "（"
//   closing on a later row) becomes one record; kana repeated whole on each row is kept once;
// - a parenthesised note ("大通西（１～１９丁目）") goes, from its first "（" (kana "("), into
//   the comment fields and the name before it stays the town area;
// - "以下に掲載がない場合", "<municipality>一円" and "Xの次に番地がくる場合" are notes: the
//   comment fields hold them and the town area is Null, or X when X is not the municipality;
// - kana of the UTF-8 edition are turned into the classic half-width form.
// Empty town and kana fields are Null. Returns the first failure (column count, postal or
// municipality code, encoding, a bracket never closed or left open over more than
// kMaxRowsPerTown rows, a field longer than kMaxFieldCharacters) with fileName and its line; records
// read before it have already gone to sink.
std::optional<InputError> readKenAll(std::string_view bytes, const std::string& fileName, const RecordSink& sink);

}  // namespace telmaro::mkdb
