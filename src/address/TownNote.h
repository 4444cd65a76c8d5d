// The notes Japan Post writes in parentheses after a town name, read as conditions on the rest of
// an address: which chome, which block numbers, which sub-area, which floor of a building.
//
// A note is a list of items joined by 、 (the record covers an address when one item does):
//   （１～１９丁目） （１、３丁目） （丁目）               chome numbers, or any chome
//   （１～５００番地） （３番地） （２７９４－１２番地）     block numbers, lists, ranges
//   （３丁目１８・２１番） （２丁目１番１～２３号）          a chome with its block numbers
//   （１０００番以上） （４５０番地以下） （１７００番地～）  open ranges
//   （番地） （大字）                                      any address given by block number
//   （新町） （国見２３～２９８番地） （１区）              a sub-area name, alone or with numbers
//   （その他）                                             what the town's other records do not cover
//   （３０階） （地階・階層不明）                          a floor of a building town
//   （寺町通御池上る、…）                                  Kyoto's street directions
// A list item that leaves 、 out (（１、２丁目）, （５、９、１１－１２番地）) takes the mark of the
// item after it; one with numbers alone after a chome item (（２丁目６５１、６６２番地）) belongs
// to that chome, one after a sub-area item with numbers to that sub-area. Exceptions written in
// 「」 or with を除く and 以外, and the forms not listed, are kept as unread: such a record is
// offered, never decided on.
#pragma once

#include <QStringView>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telmaro::address {

// How far an address is covered by a note: surely not, maybe (the text does not say enough), surely.
enum class Fit : std::uint8_t { No, Maybe, Yes };

// The numbers lo..hi, compared on their first depth numbers (a tuple such as 2794-12 is depth 2).
struct NumberRange {
  static constexpr std::uint32_t kOpen = 0xFFFFFFFFu;
  std::array<std::uint32_t, 3> lo{};
  std::array<std::uint32_t, 3> hi{};
  std::uint8_t depth = 0;

  // How the numbers of an address (as many as given, up to any depth) fall in the range.
  Fit fit(const std::uint32_t* numbers, int count) const;
};

// One condition of a note.
struct NoteItem {
  enum class Kind : std::uint8_t {
    Whole,       // no condition beyond the sub-area name, if any
    Other,       // その他
    Numbers,     // chome and / or block numbers
    AnyBanchi,   // 番地, 大字: given by block number, not by chome
    NumbersOnly, // 番地のみ: a block number with no sub-area name before it
    Floor,       // N階
    LowOrNone,   // 地階・階層不明: a basement, or no floor given
    Direction,   // Kyoto: one of the street directions
    Unread,
  };
  Kind kind = Kind::Whole;
  std::u16string name;                  // sub-area name, normalised; empty for none
  bool anyChome = false;                // 丁目 without a number
  std::vector<NumberRange> chome;       // chome numbers (depth 1); empty with anyChome false: none asked
  std::vector<NumberRange> numbers;     // block numbers: after the chome when one is asked, else from the first number
  std::uint32_t floor = 0;              // Kind::Floor
  std::vector<std::u16string> directions;  // Kind::Direction, each in directionForm

  bool asksChome() const { return anyChome || !chome.empty(); }
};

// The items of one record's note. No items: the record covers its whole town.
struct TownNote {
  std::vector<NoteItem> items;
  bool exceptBuildings = false;  // （次のビルを除く）: the town without its building towns

  bool isFloors() const;  // every item a floor or 地階・階層不明
};

// Reads a note as stored in コメント漢字 of a town record: "（１～１９丁目）", "（高層棟）（３階）".
// An empty note gives no items. A note the parser does not understand gives one Unread item.
TownNote parseTownNote(QStringView note);

// A Kyoto street direction in the form the engine compares: normalised, ル written る and 入る
// written 入 (寺町通御池上ル → 寺町通御池上る, 丸太町通大宮東入ル → 丸太町通大宮東入).
std::u16string directionForm(std::u16string_view normalisedText);

// True when the normalised text holds a street direction word (上る, 下る, 東入, 西入, 南入,
// 北入, in either writing).
bool holdsDirection(std::u16string_view normalisedText);

// The end of the direction word whose first two characters are normalisedText[i - 1 .. i], for
// i from 1: 上る 下る 上ル 下ル, or 東入 西入 南入 北入 with the る or ル that may follow; 0 when
// they are none.
std::size_t directionWordEnd(std::u16string_view normalisedText, std::size_t i);

}  // namespace telmaro::address
