// Checks of the fields both Japan Post files share (the postal code and the municipality code),
// and the short quotation of a field in a message.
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

// The number of code points of utf8 (valid UTF-8).
size_t characterCount(std::string_view utf8);

// text in double quotes for a message: at most its first `shown` characters as printed (cut at
// a character, "…" marking the cut), control characters and quotes written as "\x1b",
// "\u009b" or "\"" (and counted as long as they print), so that a field of any length or
// content reads as one short item on a terminal. text may be any bytes; a byte that begins no
// valid UTF-8 sequence is written as "\xNN".
std::string shortQuote(std::string_view text, size_t shown = 20);

}  // namespace telmaro::mkdb
