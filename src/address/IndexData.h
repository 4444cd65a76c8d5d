// The address index's data: the records as the answers show them, the municipalities and towns
// they belong to, and the tables the look-ups of a resolve probe. Private to src/address.
#pragma once

#include "address/AddressIndex.h"
#include "address/KeyTable.h"
#include "address/TownNote.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace telmaro::address {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The bit of a length in a mask of key lengths: a look-up probes only the lengths some key has.
inline std::uint64_t lengthBit(std::size_t length) { return std::uint64_t(1) << (length < 63 ? length : 63); }

// The longest length a mask of lengthBit's has; longest when it has 63 or more.
inline std::size_t longestLength(std::uint64_t lengths, std::size_t longest) {
  return lengths >> 63 ? longest : std::size_t(63 - __builtin_clzll(lengths | 1));
}

// A text of the records, as stored, in the index's one buffer of texts.
struct TextRef {
  std::uint32_t at = 0;
  std::uint32_t size = 0;
};

// One ZIPDATA record; its texts lie side by side in the index's buffer of texts.
struct Record {
  qint64 id = 0;
  std::uint32_t code = 0;  // 新郵便番号 as a number
  std::uint32_t muni = kNone;
  TextRef town, note, townKana, business, businessKana;
  std::uint32_t noteText = kNone;  // its note in Data::noteTexts; kNone when it has none
  std::uint32_t officeName = kNone;  // a business office's name keys in Data::officeNames
  bool office = false;
};

// A business office's name as names written with an address compare (OfficeNames.h).
struct OfficeName {
  std::u16string kanji;    // of 会社名漢字
  std::u16string kana;     // of 会社名カタカナ
  std::u16string address;  // its stored address after the municipality, in officeForm
};

struct Municipality {
  QString prefecture, city, prefectureKana, cityKana;
  std::uint32_t pref = kNone;
  int cityCode = 0;
  std::vector<std::uint32_t> records;   // all of its records, in id order
  std::uint32_t notListed = kNone;      // its 以下に掲載がない場合 record
  std::uint32_t wholeArea = kNone;      // its 一円 record
  std::uint32_t numbered = kNone;       // the town of "X の次に番地がくる場合": numbers right after the name
  std::vector<std::uint32_t> towns;     // its towns
  std::uint16_t longestTown = 0;        // the longest town key, in characters
  std::uint64_t townLengths = 0;        // bit k: a town key of k characters (63: 63 or more)
  std::uint64_t officeLengths = 0;      // bit k: a business address key of k characters
  std::uint16_t longestFolded = 0;      // the same of the folded town keys
  std::uint64_t foldedLengths = 0;
  std::uint16_t longestKana = 0;        // the same of the towns' kana keys
  std::uint64_t kanaLengths = 0;
  std::u16string key;                   // the municipality's canonical name
  bool ward = false;                    // a ward of a designated city (札幌市中央区)
  bool districts = false;               // its town names begin with districts (南相馬市原町区大町)
  std::u16string group;                 // the city its wards share (札幌市), 東京都 for Tokyo's wards; else empty
  bool directions = false;              // some town has Kyoto street directions
  bool offices = false;                 // some business office's address is keyed in it
  std::uint64_t formerTownLengths = 0;  // bit k: a former town key of k characters in it
};

// A town: the records of one municipality whose town names compare equal, with their notes.
struct Town {
  std::uint32_t muni = kNone;
  std::u16string key;                   // canonical name
  std::u16string folded;                // its folded form (AddressFold.h)
  std::uint32_t first = 0;              // its records: Data::townRecords[first .. first + count), id order,
  std::uint32_t count = 0;              // their notes Data::townNotes[first .. first + count)
  std::uint32_t base = kNone;           // for a building town: the town it stands in
  std::uint32_t buildingsFirst = 0;     // the names of the buildings standing in it:
  std::uint32_t buildingsCount = 0;     // Data::buildings[buildingsFirst .. + buildingsCount)
  bool floors = false;                  // every record a floor of a building
};

// A name by which an address may name a building of a town: 新宿住友ビル for 西新宿新宿住友ビル.
struct BuildingName {
  std::u16string form;  // canonical
  std::uint32_t town = kNone;
};

// A municipality or ward name that an earlier edition had and today's data lacks (浜松市中区),
// with today's municipalities its records went to, most first.
struct FormerMunicipality {
  QString name;
  QString lastEdition;               // YYYY-MM-DD
  std::vector<std::uint32_t> munis;  // today's
};

// A town name that an earlier edition had under a municipality and today's data lacks there,
// whose postal code today's data still gives to named towns: the town was renamed or taken into
// them, and the code stands for its area.
struct FormerTown {
  QString name;        // 鍛冶町, as the edition wrote it without its note
  QString lastEdition;
  std::uint32_t code = 0;
  std::vector<std::uint32_t> records;  // today's town records of that code
};

// A postal code that an earlier edition had and today's data lacks, with what today's data
// gives for its last address.
struct RetiredCode {
  std::uint32_t code = 0;
  QString lastAddress;    // prefecture, municipality and town (or an office's name and address) as last written
  QString lastEdition;    // YYYY-MM-DD
  std::uint32_t today = 0;  // today's code for that address; 0 when today's data decides none
  std::vector<std::uint32_t> records;  // today's records for that address, best first
};

struct Prefecture {
  QString name;
  std::u16string key;
  std::vector<std::uint32_t> munis;
};

}  // namespace telmaro::address

namespace telmaro {

struct AddressIndex::Data {
  std::vector<address::Record> records;
  std::u16string texts;  // every TextRef's characters

  QStringView view(address::TextRef t) const {
    return QStringView(texts.data() + t.at, qsizetype(t.size));
  }
  QString string(address::TextRef t) const { return t.size ? view(t).toString() : QString(); }

  // The notes, each text once: a few thousand texts stand for the notes of all the records, and
  // a candidate shares its note instead of copying it.
  std::vector<QString> noteTexts;
  QString noteText(const address::Record& r) const {
    return r.noteText == address::kNone ? QString() : noteTexts[r.noteText];
  }
  std::vector<address::Municipality> munis;
  std::vector<address::Town> towns;
  std::vector<std::uint32_t> townRecords;
  std::vector<address::TownNote> townNotes;
  std::vector<address::Prefecture> prefs;
  std::vector<address::BuildingName> buildings;  // by the town they stand in
  std::vector<address::OfficeName> officeNames;  // by Record::officeName

  // Spaces of the key tables: the prefectures' and municipalities' names in one, the towns
  // and business addresses of each municipality in a space of its own.
  address::KeyTable prefKeys;                         // prefecture name -> prefs index
  address::KeyTable muniKeys;                         // name form -> muniLists index
  std::vector<std::vector<std::uint32_t>> muniLists;  // municipalities by name form
  std::uint16_t longestMuni = 0;
  std::uint16_t longestPref = 0;
  std::uint64_t muniLengths = 0;  // bit k: a municipality name form of k characters
  address::RegionTable townKeys;    // per municipality: town name -> towns
  address::RegionTable foldedKeys;  // per municipality: folded town name -> towns
  address::RegionTable kanaKeys;    // per municipality: a town's kana (kanaKey) -> towns
  address::KeyTable foldedMuniKeys;                         // folded name form -> foldedMuniLists index
  std::vector<std::vector<std::uint32_t>> foldedMuniLists;  // municipalities by folded name form
  std::uint16_t longestFoldedMuni = 0;
  std::uint64_t foldedMuniLengths = 0;
  address::RegionTable officeKeys;  // per municipality: business address -> office records
  address::RegionTable officeNameKeys;  // per municipality: a name key's first two characters -> office records

  // What earlier editions had: former municipality names, read where today's names read no town,
  // and retired postal codes, by code.
  std::vector<address::FormerMunicipality> formerMunis;
  address::KeyTable formerMuniKeys;                         // name form -> formerMuniLists index
  std::vector<std::vector<std::uint32_t>> formerMuniLists;  // formerMunis by name form
  std::uint16_t longestFormerMuni = 0;
  std::uint64_t formerMuniLengths = 0;
  std::vector<address::RetiredCode> retired;  // by code, then as the history lists a code's areas
  std::vector<address::FormerTown> formerTowns;
  address::RegionTable formerTownKeys;  // per today's municipality: former town name -> formerTowns
  std::uint16_t longestFormerTown = 0;

  std::span<const std::uint32_t> recordsOf(const address::Town& t) const {
    return std::span<const std::uint32_t>(townRecords).subspan(t.first, t.count);
  }
  std::span<const address::BuildingName> buildingsIn(const address::Town& t) const {
    return std::span<const address::BuildingName>(buildings).subspan(t.buildingsFirst, t.buildingsCount);
  }
  std::span<const address::TownNote> notesOf(const address::Town& t) const {
    return std::span<const address::TownNote>(townNotes).subspan(t.first, t.count);
  }

  // (postal code, record) in code order, for postal codes and their beginnings.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> codes;
};

}  // namespace telmaro
