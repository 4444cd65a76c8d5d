// What stands after the parts of an address, read from tables a person can extend: the texts
// that end the address (a telephone number, TEL, a postal code written after it), the forms that
// begin block numbers without a digit first (甲１２３, 第４７線, イ－５), and the words that name a
// building, a floor or a room rather than anything else.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace telmaro::address {

// Where, from from on, the normalised text goes on past its address: a telephone number (a number
// of ten or eleven digits beginning with 0, in groups or not: 03-5321-1111, 0353211111, (03)…),
// a word that introduces one (TEL, FAX, 電話, ☎, ℡, 携帯), or 〒 and a postal code. npos when
// it does not. When what ends it is a postal code, *code receives its seven digits.
std::size_t addressEnd(std::u16string_view text, std::size_t from, std::u16string* code);

// Whether the normalised text at i begins a block number written with a word or letter before
// its digits: 甲 乙 丙 丁 戊 (甲１２３), one katakana letter (イ－５, ユ２０), 第 (第４７線), 東西南北
// before a digit, or 大字 小字 字 before a name.
bool beginsNumberForm(std::u16string_view text, std::size_t i);

// Whether text (normalised, after the block numbers) names a building, a floor or a room (ビル,
// タワー, マンション, 階, F, 号室, 棟, 館 and the like) or a PO box (私書箱).
bool namesBuilding(std::u16string_view text);

}  // namespace telmaro::address
