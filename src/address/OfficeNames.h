// The form in which a business office's name (会社名漢字, 会社名カタカナ) and a name written with an
// address compare: widths, blanks and variant kanji as the folded form has them, and the words of
// a body's kind left out wherever they stand (株式会社, （株）, ㈱, 学校法人, 一般財団法人 …, in
// kanji and in the kana Japan Post writes for them), so that 日本経済新聞社 札幌支社 is the office
// 株式会社　日本経済新聞社　札幌支社 and 伊藤組土建株式会社 the office 伊藤組土建　（株）.
#pragma once

#include <QStringView>

#include <string>
#include <string_view>

namespace telmaro::address {

// The key of a name in kanji (or any writing but kana alone): empty when nothing is left.
std::u16string officeNameKey(QStringView name);

// officeNameKey in two steps, for a name taken a word at a time: the part of each word (its
// canonical form without the bracketed kinds) appended to parts, and the key of the parts one
// after the other into key (the kinds' words left out of them as a whole, so that 医療法人
// 社団松和会 loses 医療法人社団).
void appendOfficeNamePart(QStringView name, std::u16string& parts);
void officeNameKeyInto(std::u16string_view parts, std::u16string& key);

// The key of a name in kana (会社名カタカナ, or a name the text writes in kana alone).
std::u16string officeKanaKey(QStringView kana);

// Whether parts (appendOfficeNamePart's) is the words of a kind of body alone (株式会社,
// 医療法人社団), whose key (officeNameKeyInto) is empty.
bool isKindOfBody(std::u16string_view parts);

// Whether a name written with an address names the office whose key is office: the two keys
// equal, or the written one the beginning of the office's with at least three characters
// (北見市役所 for 北見市役所　常呂総合支所). A longer name written (東京都庁第一本庁舎) names no
// office by its beginning: the name's words are tried one more at a time instead (namedOffices).
bool namesOffice(std::u16string_view written, std::u16string_view office);

// Whether a name is written in kana alone (blanks and marks aside).
bool isKanaName(QStringView name);

}  // namespace telmaro::address
