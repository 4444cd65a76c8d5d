// One ZIPDATA record as the readers make it, and the failure of reading an input file.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace telmaro::mkdb {

// The fields of one ZIPDATA row but its id, which the writer gives in the order of arrival.
// std::nullopt is stored as Null. All text is UTF-8.
struct PostalRecord {
  std::string zipCode;                        // 新郵便番号, 7 digits
  std::string prefKanji;                      // 都道府県名漢字
  std::string cityKanji;                      // 市区町村名漢字
  std::optional<std::string> townKanji;       // 町域名漢字
  int cityCode = 0;                           // 地方自治体コード (01101 → 1101)
  std::optional<std::string> prefKana;        // 都道府県名カタカナ, Null in business rows
  std::optional<std::string> cityKana;        // 市区町村名カタカナ
  std::optional<std::string> townKana;        // 町域名カタカナ
  std::optional<std::string> companyKanji;    // 会社名漢字
  std::optional<std::string> companyKana;     // 会社名カタカナ
  std::optional<std::string> commentKanji;    // コメント漢字
  std::optional<std::string> commentKana;     // コメントカナ

  bool operator==(const PostalRecord&) const = default;
};

// Receives each record as soon as it is complete, in file order.
using RecordSink = std::function<void(const PostalRecord&)>;

// Why an input file was refused: the file's name as the user gave it, the line (0 when the
// failure concerns the whole file) and the reason.
struct InputError {
  std::string file;
  long line = 0;
  std::string message;

  // "FILE line N: message", or "FILE: message" without a line.
  std::string text() const;
};

}  // namespace telmaro::mkdb
