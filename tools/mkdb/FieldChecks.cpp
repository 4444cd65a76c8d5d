// Field checks shared by the town and business readers.
#include "mkdb/FieldChecks.h"

#include <algorithm>
#include <cstdio>

namespace telmaro::mkdb {

// Checks and converts single field texts, and quotes a field for an error message. The digit
// checks compare ASCII values, so they do not depend on the locale. shortQuote goes through
// arbitrary bytes one character at a time and relies on sequenceAt to tell a whole UTF-8 sequence
// from a stray byte, so that what it copies unescaped is valid UTF-8.
bool isDigits(std::string_view text, size_t n) {
  return text.size() == n && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> parseCityCode(std::string_view text) {
  if (!isDigits(text, 5)) return std::nullopt;
  int code = 0;
  for (char c : text) code = code * 10 + (c - '0');
  // The thousands are the first two digits: 13101 / 1000 is 13, while 48000 gives 48 and is
  // refused.
  const int pref = code / 1000;
  if (pref < 1 || pref > 47) return std::nullopt;
  return code;
}

std::optional<std::string> nullIfEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

size_t characterCount(std::string_view utf8) {
  return static_cast<size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when none begins there.
size_t sequenceAt(std::string_view text, size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  const size_t extra = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : 0;
  if (extra == 0 || text.size() - i <= extra) return 0;
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. E3 81 82
  // starts with 3, becomes 0xC1 and ends as 0x3042.
  char32_t cp = b & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, values past the Unicode range and surrogates, which the byte patterns
  // alone let through.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return extra + 1;
}

}  // namespace

std::string shortQuote(std::string_view text, size_t shown) {
  std::string out = "\"";
  size_t printed = 0;
  size_t i = 0;
  // Each step takes one character of text and the form it is printed in; escapes count as long
  // as they print.
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    char form[8];
    size_t taken = 1;
    size_t width = 1;
    if (b == '"' || b == '\\') {
      form[0] = '\\';
      form[1] = static_cast<char>(b);
      form[2] = '\0';
      width = 2;
    } else if (b < 0x20 || b == 0x7F) {
      std::snprintf(form, sizeof form, "\\x%02x", b);
      width = 4;
    } else if (b < 0x80) {
      form[0] = static_cast<char>(b);
      form[1] = '\0';
    } else if (const size_t n = sequenceAt(text, i); n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      std::snprintf(form, sizeof form, "\\u%04x", static_cast<unsigned char>(text[i + 1]));  // C1 controls
      taken = n;
      width = 6;
    } else if (n > 0) {
      text.copy(form, n, i);
      form[n] = '\0';
      taken = n;
    } else {
      std::snprintf(form, sizeof form, "\\x%02x", b);
      width = 4;
    }
    // An escape is added whole or not at all: with 18 of 20 printed, a four-wide \x1b ends the
    // loop, and i short of the end brings the cut mark.
    if (printed + width > shown) break;
    out += form;
    printed += width;
    i += taken;
  }
  if (i < text.size()) out += "…";
  out += '"';
  return out;
}

}  // namespace telmaro::mkdb
