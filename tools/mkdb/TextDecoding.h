// Turning Japan Post's file bytes into UTF-8 text: code page 932 (the Microsoft form of
// Shift_JIS in which KEN_ALL.CSV and JIGYOSYO.CSV are written) or the UTF-8 edition, and the
// conversion of full-width kana text to the half-width form the classic files use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telmaro::mkdb {

// The text of one input file, decoded.
struct DecodedText {
  std::string utf8;
  bool utf8Edition = false;  // the file was UTF-8 already (Japan Post's utf_ken_all.csv)
};

// Where and why decoding stopped. line counts from 1.
struct DecodeError {
  long line = 0;
  std::string message;
};

// Decodes a whole input file (the code page and the UTF-8 check are csv/TextCodec's). A leading UTF-8 byte-order mark, or a first non-ASCII line that
// is valid UTF-8, marks the UTF-8 edition; every other file is decoded as code page 932.
// Returns the line of the first byte sequence that is invalid in the chosen encoding.
// Line breaks count as "\n" (a "\r" before it is part of the break).
std::optional<DecodeError> decodeInput(std::string_view bytes, DecodedText& out);

// The classic files' form of a kana text: full-width katakana become half-width katakana with
// separate voicing marks (ガ → ｶﾞ), full-width ASCII becomes ASCII, "−", "〜" and "～" become
// "-", the ideographic space a blank, and 、。「」・ー their half-width forms. Text already in
// that form comes back unchanged. utf8 must be valid UTF-8.
std::string toHalfWidthKana(std::string_view utf8);

}  // namespace telmaro::mkdb
