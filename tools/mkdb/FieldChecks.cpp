// Field checks shared by the town and business readers.
#include "mkdb/FieldChecks.h"

#include <algorithm>

namespace telmaro::mkdb {

bool isDigits(std::string_view text, size_t n) {
  return text.size() == n && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> parseCityCode(std::string_view text) {
  if (!isDigits(text, 5)) return std::nullopt;
  int code = 0;
  for (char c : text) code = code * 10 + (c - '0');
  const int pref = code / 1000;
  if (pref < 1 || pref > 47) return std::nullopt;
  return code;
}

std::optional<std::string> nullIfEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace telmaro::mkdb
