// Checks of the fields both Japan Post files share: the postal code and the municipality code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telmaro::mkdb {

// True when text is exactly n ASCII digits.
bool isDigits(std::string_view text, size_t n);

// The 5-digit JIS municipality code as a number (01101 → 1101), or std::nullopt when text is
// not 5 digits or its first two (the prefecture) are not 01 to 47.
std::optional<int> parseCityCode(std::string_view text);

// std::nullopt for the empty text, else the text.
std::optional<std::string> nullIfEmpty(std::string text);

}  // namespace telmaro::mkdb
