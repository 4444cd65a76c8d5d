// What the address engine answers for one text: the level the data decides, the one code when
// it decides one, the records it offers best first, and how the text was read.
//
// Every text in these types is the database's own (the stored names, notes and codes), never
// the engine's normalised form, so that a caller can show or write it exactly as the window's
// rows do.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace telmaro {

// How far the data took the text.
//   Code        the text is a postal code; its records are the candidates
//   Business    a business office's own code (大口事業所), its address written as stored
//   Building    a floor of a building that has codes of its own, or the building's no-floor code
//   Chome       the town's record for the chome the text names
//   Banchi      the town's record for the block number the text names
//   Town        a town area with one record for the whole of it, or one of several records
//               when the text gives nothing that decides between them (then no code)
//   City        a municipality: its 一円 record, or its 以下に掲載がない場合 record for a town
//               the data does not list, or its records when the text names no town
//   Prefecture  a prefecture alone: its records
//   None        nothing read: no candidates
enum class AddressLevel { Code, Business, Building, Chome, Banchi, Town, City, Prefecture, None };

// The level's name as the command line and the batch files write it: "code", "business",
// "building", "chome", "banchi", "town", "city", "prefecture", "none".
QString addressLevelName(AddressLevel level);

// One record the answer offers, with the database's own text (never the normalised form).
struct AddressCandidate {
  qint64 id = 0;            // ZIPDATA id: the window lists the candidates' rows by it
  QString code;             // 新郵便番号, seven digits
  QString prefecture;       // 都道府県名漢字
  QString city;             // 市区町村名漢字
  QString town;             // 町域名漢字, empty when Null (a business office: its stored address)
  QString note;             // コメント漢字 of a town record, e.g. "（２０～２８丁目）"; empty when none
  QString business;         // 会社名漢字 of a business office; empty for a town record
  QString prefectureKana, cityKana, townKana, businessKana;  // as stored (half-width); empty when Null
  int cityCode = 0;         // 地方自治体コード
};

// How the text was read: each part as the data writes it, empty when the text did not give it.
struct AddressReading {
  QString prefecture;  // 北海道
  QString city;        // 札幌市中央区
  QString town;        // 大通西
  QString chome;       // ２５丁目
  QString rest;        // what follows (numbers, building, floor), as typed

  // The parts that are not empty, joined by one U+0020: "北海道 札幌市中央区 大通西 ２５丁目".
  QString joined() const;
};

struct AddressAnswer {
  AddressLevel level = AddressLevel::None;
  std::optional<QString> code;               // the one code the data decides; nullopt when it does not
  std::vector<AddressCandidate> candidates;  // best first
  AddressReading read;
  std::optional<QString> givenCode;          // a postal code written in the text (〒 form), seven digits
  bool givenCodeDisagrees = false;           // ... and the address read decides or offers other codes
};

}  // namespace telmaro
