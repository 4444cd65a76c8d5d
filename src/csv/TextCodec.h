// The two encodings the program reads and writes besides UTF-16: UTF-8, and code page 932, the
// Microsoft form of Shift_JIS in which Japanese spreadsheet programs save CSV files and Japan
// Post writes its classic files. Code page 932 goes through iconv; these functions hold no state
// across calls and may run on any thread.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace telmaro::codec {

// True when bytes is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The text of UTF-8 bytes, a U+FEFF at their start kept as a character of the text (a cell's
// own: QString::fromUtf8 would drop it as a byte-order mark).
QString utf8Text(QByteArrayView bytes);

// Code page 932 to UTF-8. On an invalid or incomplete sequence returns std::nullopt and sets
// badOffset to the offset of its first byte (0 when iconv lacks the code page).
std::optional<std::string> decodeCp932(std::string_view bytes, size_t& badOffset);

// Code page 932 to UTF-8 in one pass, each byte that begins an invalid or incomplete sequence
// written as U+FFFD and passed over (every byte so when iconv lacks the code page).
std::string decodeCp932Lenient(std::string_view bytes);

// The character written for one that code page 932 cannot hold: 〓 (GETA MARK, 0x81AC), the
// mark Japanese text uses for a character that cannot be printed.
inline constexpr std::string_view kCp932Substitute = "\x81\xAC";

// UTF-8 (well-formed) to code page 932, appended to out. Each character the code page cannot
// hold is written as kCp932Substitute; returns how many were.
int appendCp932(std::string& out, std::string_view utf8);

}  // namespace telmaro::codec
