// The other names by which addresses name the database's places, all in canonical form: a
// municipality without its 郡 or by its ward alone, the towns a town name lists, the short names
// of a building, and a business office's address as compared.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telmaro::address {

// The forms by which an address may begin with the municipality named city (as stored):
//   the name itself:                              上川郡鷹栖町, 札幌市中央区, 新宿区
//   a town or village without its 郡:               鷹栖町
//   a ward of a designated city by itself, and the city without its ward:  中央区, 札幌市
std::vector<std::u16string> municipalityForms(const QString& city);

// The names a town name stands for besides itself, from its canonical key: each name of a list
// (穴明２２地割、穴明２３地割), each number of a range (越中畑６４地割～越中畑６６地割 gives
// 64, 65 and 66), and the name without a leading 大字 or 字.
std::vector<std::u16string> townNameForms(std::u16string_view key);

// The names by which an address may name the building town buildingKey standing in the town
// baseKey: the rest of its name (新宿住友ビル for 西新宿新宿住友ビル), that rest without the
// town's name again (アークヒルズアーク森ビル for 赤坂赤坂アークヒルズ・アーク森ビル), and the part after
// its last middle dot (アーク森ビル). stored is the building town's name as stored.
std::vector<std::u16string> buildingForms(std::u16string_view baseKey, std::u16string_view buildingKey,
                                          QStringView stored);

// A normalised address (after the municipality) as business addresses are compared: every mark
// between numbers written "-", a mark with no number after it left out (２丁目 → 2, ５番地 → 5),
// a floor N階 written NF, breaks and a leading 大字 or 字 left out.
std::u16string officeForm(std::u16string_view normalisedText);
// The same into out, which has room for normalisedText.size() characters; returns the length.
// hash is set to hashOf() of the form, worked out as it is written.
// With from, from[i] is set to the index in normalisedText of out[i] (room for as many).
std::size_t officeFormInto(std::u16string_view normalisedText, char16_t* out, std::uint64_t& hash,
                           std::uint32_t* from = nullptr);

// For a town name of the form "小菅村の次に１～６６３番地がくる場合" in the municipality city: the
// range as written (１～６６３番地). Otherwise std::nullopt.
std::optional<QString> numberedRange(QStringView city, QStringView townName);

// The length of a leading 大字 or 字 of a normalised text; 0 when it has none.
std::size_t oazaPrefix(std::u16string_view text);

}  // namespace telmaro::address
