// What the address engine answers for one text: the level the data decides, the one code when
// it decides one, the records it offers best first, and how the text was read.
//
// Every text in these types is the database's own (the stored names, notes and codes), never
// the engine's normalised form, so that a caller can show or write it exactly as the window's
// rows do.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace telmaro {

// How far the data took the text.
//   Code        the text is a postal code; its records are the candidates
//   Retired     the text is a postal code that an earlier edition had and today's data lacks:
//               today's records for its last address are the candidates (history says which)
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
enum class AddressLevel { Code, Retired, Business, Building, Chome, Banchi, Town, City, Prefecture, None };

// The level's name as the command line and the batch files write it: "code", "retired", "business",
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

// Why an answer is as it is: what kept the engine from deciding a code, or what decided it.
// Each has a stable name, written by telmaro-lookup, the batch files and the server:
enum class AddressReason : std::uint8_t {
  TownNotFound,        // "town-not-found": the municipality's town is not in the data; its catch-all answers
  NearTown,            // "near-town": towns near the text's (kana, a character off, a prefix left out): no code
  SeveralPlaces,       // "several-places": the text fits places of several municipalities or prefectures
  CodeDisagrees,       // "code-disagrees": a postal code written in the text disagrees with the address
  ChomeOutsideNotes,   // "chome-outside-notes": the chome is none of the town's records'
  BanchiOutsideNotes,  // "banchi-outside-notes": the block number is none of the town's records'
  NumbersNeeded,       // "numbers-needed": the town's records part by chome or block number; the text gives none
  UnreadNote,          // "unread-note": a record's note the engine does not read (exceptions, 〔〕, ...)
  TextAfterAddress,    // "text-after-address": text after the address that is none of its parts
  MunicipalityMissing, // "municipality-missing": a prefecture and a town with no municipality between them
  NearMunicipality,    // "near-municipality": no municipality of the name; one near it (a character off) read
  TownElsewhere,       // "town-elsewhere": the town is another municipality's than the one written
  NameMatched,         // "name-matched": a business office decided by the name written with its address
  SeveralOffices,      // "several-offices": the name names offices at the address with several codes
  OldName,             // "old-name": a municipality or ward read by a name an earlier edition had
  RetiredCode,         // "retired-code": a postal code an earlier edition had and today's data lacks
};
inline constexpr int kAddressReasonCount = int(AddressReason::RetiredCode) + 1;

// The reason's stable name: "town-not-found", ...
QString addressReasonName(AddressReason reason);

// A set of reasons, listed in the order of the enum.
class AddressReasons {
 public:
  void add(AddressReason r) { bits_ |= 1u << unsigned(r); }
  void remove(AddressReason r) { bits_ &= ~(1u << unsigned(r)); }
  bool has(AddressReason r) const { return bits_ & (1u << unsigned(r)); }
  bool empty() const { return bits_ == 0; }
  std::vector<AddressReason> list() const;
  QStringList names() const;  // addressReasonName of each, in order
  bool operator==(const AddressReasons&) const = default;

 private:
  std::uint32_t bits_ = 0;
};

// What an earlier edition of the data says of the text: a former name of the municipality or
// ward it was written under, or a retired postal code.
struct AddressHistory {
  enum class Kind : std::uint8_t { OldName, RetiredCode };
  Kind kind = Kind::OldName;
  QString written;      // the old municipality name (浜松市中区) or the retired code (seven digits)
  QString today;        // the name that replaced it (浜松市中央区); for a code, its last address
  QString lastEdition;  // the last edition that had it, YYYY-MM-DD
};

struct AddressAnswer {
  AddressLevel level = AddressLevel::None;
  std::optional<QString> code;               // the one code the data decides; nullopt when it does not
  std::vector<AddressCandidate> candidates;  // best first
  AddressReading read;
  std::optional<QString> givenCode;          // a postal code written in the text (〒 form), seven digits
  bool givenCodeDisagrees = false;           // ... and the address read decides or offers other codes
  AddressReasons reasons;                    // why the answer is as it is
  QString normalized;                        // the address in one standard form; empty unless the town was read
  std::pair<qsizetype, qsizetype> normalizedNumbers;  // where its chome and block numbers stand in it [from, to)
  std::optional<AddressHistory> history;     // an old name or a retired code the text was read by
};

// The answer's normalized address with its chome and block numbers in ASCII (2丁目8-1) when
// ascii, else as it is (２丁目８－１).
QString normalizedAddress(const AddressAnswer& answer, bool ascii);

}  // namespace telmaro
