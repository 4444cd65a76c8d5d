// Decoding of the input files and the half-width kana form.
#include "mkdb/TextDecoding.h"

#include "csv/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace telmaro::mkdb {
namespace {

long lineAt(std::string_view bytes, size_t offset) {
  return 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(offset), '\n'));
}

// Reads the code point at utf8[i] (valid UTF-8) and advances i past it.
char32_t nextCodePoint(std::string_view utf8, size_t& i) {
  const auto b = static_cast<unsigned char>(utf8[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
  char32_t cp = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
  i += extra + 1;
  return cp;
}

void appendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Half-width forms of the katakana U+30A1 (ァ) to U+30FC (ー), in code point order.
constexpr std::array<const char*, 0x30FC - 0x30A1 + 1> kHalfKatakana = {
    "ｧ", "ｱ", "ｨ", "ｲ", "ｩ", "ｳ", "ｪ", "ｴ", "ｫ", "ｵ",                      // ァ..オ
    "ｶ", "ｶﾞ", "ｷ", "ｷﾞ", "ｸ", "ｸﾞ", "ｹ", "ｹﾞ", "ｺ", "ｺﾞ",              // カ..ゴ
    "ｻ", "ｻﾞ", "ｼ", "ｼﾞ", "ｽ", "ｽﾞ", "ｾ", "ｾﾞ", "ｿ", "ｿﾞ",              // サ..ゾ
    "ﾀ", "ﾀﾞ", "ﾁ", "ﾁﾞ", "ｯ", "ﾂ", "ﾂﾞ", "ﾃ", "ﾃﾞ", "ﾄ", "ﾄﾞ",         // タ..ド
    "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ",                                               // ナ..ノ
    "ﾊ", "ﾊﾞ", "ﾊﾟ", "ﾋ", "ﾋﾞ", "ﾋﾟ", "ﾌ", "ﾌﾞ", "ﾌﾟ",                  // ハ..プ
    "ﾍ", "ﾍﾞ", "ﾍﾟ", "ﾎ", "ﾎﾞ", "ﾎﾟ",                                     // ヘ..ポ
    "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ",                                               // マ..モ
    "ｬ", "ﾔ", "ｭ", "ﾕ", "ｮ", "ﾖ",                                          // ャ..ヨ
    "ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ",                                               // ラ..ロ
    "ﾜ", "ﾜ", "ｲ", "ｴ", "ｦ", "ﾝ", "ｳﾞ", "ｶ", "ｹ",                        // ヮ..ヶ
    "ﾜﾞ", "ｲﾞ", "ｴﾞ", "ｦﾞ", "･", "ｰ",                                     // ヷ..ー
};

}  // namespace

std::optional<DecodeError> decodeInput(std::string_view bytes, DecodedText& out) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  bool utf8 = false;
  if (bytes.substr(0, kBom.size()) == kBom) {
    bytes.remove_prefix(kBom.size());
    utf8 = true;
  } else {
    const auto high = std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (high != bytes.end()) {
      const size_t at = static_cast<size_t>(high - bytes.begin());
      const size_t start = bytes.rfind('\n', at) == std::string_view::npos ? 0 : bytes.rfind('\n', at) + 1;
      const size_t end = std::min(bytes.find('\n', at), bytes.size());
      utf8 = codec::isValidUtf8(bytes.substr(start, end - start));
    }
  }
  if (utf8) {
    if (!codec::isValidUtf8(bytes)) {
      // Find the line that breaks it, line by line.
      size_t start = 0;
      long line = 1;
      while (start <= bytes.size()) {
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        if (!codec::isValidUtf8(bytes.substr(start, end - start))) break;
        start = end + 1;
        ++line;
      }
      return DecodeError{line, "invalid UTF-8"};
    }
    out.utf8.assign(bytes);
    out.utf8Edition = true;
    return std::nullopt;
  }
  // A piece at a time, whole lines each (a line feed is never part of a two-byte character):
  // the decoder makes room for the longest text its bytes could give, three times their size,
  // where the whole file's text takes about one and a half.
  constexpr size_t kPiece = size_t{1} << 20;
  out.utf8.clear();
  out.utf8.reserve(bytes.size() + bytes.size() / 2);
  for (size_t start = 0; start < bytes.size();) {
    size_t end = std::min(bytes.size(), start + kPiece);
    if (end < bytes.size()) {
      const size_t lineEnd = bytes.rfind('\n', end - 1);
      end = lineEnd != std::string_view::npos && lineEnd >= start ? lineEnd + 1 : bytes.find('\n', end);
      if (end == std::string_view::npos) end = bytes.size();
    }
    size_t bad = 0;
    const auto text = codec::decodeCp932(bytes.substr(start, end - start), bad);
    if (!text) return DecodeError{lineAt(bytes, start + bad), "invalid Shift_JIS (code page 932) byte sequence"};
    out.utf8 += *text;
    start = end;
  }
  out.utf8Edition = false;
  return std::nullopt;
}

std::string toHalfWidthKana(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t from = i;
    const char32_t cp = nextCodePoint(utf8, i);
    if (cp >= 0x30A1 && cp <= 0x30FC) {
      out += kHalfKatakana[cp - 0x30A1];
    } else if (cp == 0x2212 || cp == 0x301C || cp == 0xFF5E) {  // − 〜 ～
      out += '-';
    } else if (cp >= 0xFF01 && cp <= 0xFF5D) {
      out += static_cast<char>(cp - 0xFF01 + 0x21);
    } else if (cp == 0x3000) {
      out += ' ';
    } else if (cp == 0x3001) {
      appendCodePoint(out, 0xFF64);  // 、
    } else if (cp == 0x3002) {
      appendCodePoint(out, 0xFF61);  // 。
    } else if (cp == 0x300C) {
      appendCodePoint(out, 0xFF62);  // 「
    } else if (cp == 0x300D) {
      appendCodePoint(out, 0xFF63);  // 」
    } else if (cp == 0x309B) {
      appendCodePoint(out, 0xFF9E);  // ゛
    } else if (cp == 0x309C) {
      appendCodePoint(out, 0xFF9F);  // ゜
    } else {
      out.append(utf8.substr(from, i - from));
    }
  }
  return out;
}

}  // namespace telmaro::mkdb
