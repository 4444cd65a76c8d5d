// Building the address index from ZIPDATA: one read of the table, then the towns grouped and
// their notes parsed, the name forms of the municipalities, the building towns tied to the towns
// they stand in, and the business offices keyed by their normalised addresses.
#include "address/AddressIndex.h"

#include "address/AddressFold.h"
#include "address/AddressForms.h"
#include "address/HistoryIndex.h"
#include "address/IndexData.h"
#include "address/OfficeNames.h"
#include "db/Database.h"
#include "db/Schema.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace telmaro {

using namespace address;

namespace {

// Far above the whole country's 150,000 records: a bigger table is not a postal table.
constexpr std::size_t kMaxRecords = 1'000'000;
// A name longer than this is not a place name; it takes no part in the look-ups.
constexpr std::size_t kLongestKey = 200;

// All three are looked for in notes: the first must be the whole note, the other two only its
// ending.
const QString kNotListed = QStringLiteral("以下に掲載がない場合");
const QString kWholeArea = QStringLiteral("一円");
const QString kNumberedNext = QStringLiteral("の次に番地がくる場合");

// A column the table does not have is -1 here and counts as null, so a missing company column
// makes every row an ordinary town record.
bool isNull(const Recordset& rs, int column) {
  return column < 0 || rs.cell(column).kind == Recordset::Cell::Kind::Null;
}

// The result is a number, so leading zeros go: 0600000 gives 600000, and whoever prints it must
// pad it to seven digits again. Seven digits fit 32 bits.
std::optional<std::uint32_t> sevenDigits(QByteArrayView code) {
  if (code.size() != 7) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : code) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + std::uint32_t(c - '0');
  }
  return n;
}

// The order of calls matters. municipality() runs while the rows are read; then townOf and noteOf
// are sized to the records, placeMunicipality() runs for each municipality, and layOutTowns()
// turns the counts into runs. tieBuildings() reads those runs, so it has to come after.
struct Builder {
  AddressIndex::Data& d;
  QHash<QString, std::uint32_t> muniOf;  // prefecture + "\t" + municipality
  QHash<QString, std::uint32_t> prefOf;
  std::vector<std::uint32_t> townOf;      // per record: its town, or kNone
  std::vector<TownNote> noteOf;           // per record: its note, parsed

  // The first call for a pair of names makes the municipality; later calls only return its index,
  // so the city code kept is the one passed first.
  std::uint32_t municipality(const QString& pref, const QString& city, int cityCode) {
    // The tab keeps the two names apart: without it, AB with C and A with BC would be one key.
    const QString key = pref + u'\t' + city;
    auto it = muniOf.constFind(key);
    if (it != muniOf.constEnd()) return *it;
    const std::uint32_t index = std::uint32_t(d.munis.size());
    Municipality m;
    m.prefecture = pref;
    m.city = city;
    m.cityCode = cityCode;
    m.key = canonicalKey(city);
    // The search starts one before the last character, so a 市 that ends the name is not taken. In
    // 札幌市中央区 it finds index 2, and the group becomes the key of 札幌市.
    const qsizetype shi = city.lastIndexOf(u'市', city.size() - 2);
    m.ward = city.endsWith(u'区') && shi >= 1;
    if (m.ward) {
      m.group = canonicalKey(QStringView(city).left(shi + 1));
    } else if (city.endsWith(u'区') && pref == u"東京都") {
      // A ward such as 千代田区 has no 市 before it, so it is grouped under the prefecture, and ward
      // stays false.
      m.group = canonicalKey(pref);
    }
    auto p = prefOf.constFind(pref);
    if (p == prefOf.constEnd()) {
      p = prefOf.insert(pref, std::uint32_t(d.prefs.size()));
      Prefecture pr;
      pr.name = pref;
      pr.key = canonicalKey(pref);
      d.prefs.push_back(std::move(pr));
    }
    m.pref = *p;
    // index was taken from the size before the push below, so the municipality must be appended
    // exactly once, and nothing else added to munis in between.
    d.prefs[*p].munis.push_back(index);
    d.munis.push_back(std::move(m));
    muniOf.insert(key, index);
    return index;
  }

  // The town of muni whose canonical name is key, made when new.
  std::uint32_t town(std::uint32_t muni, const std::u16string& key, std::uint64_t h) {
    // A hit counts only when the town's own key equals the name, not merely because the table led
    // to it.
    std::uint32_t found = kNone;
    d.townKeys.forEach(d.townKeys.find(muni, h, key), [&](std::uint32_t t) {
      if (d.towns[t].key == key) found = t;
    });
    if (found != kNone) return found;
    const std::uint32_t t = std::uint32_t(d.towns.size());
    Town town;
    town.muni = muni;
    town.key = key;
    d.towns.push_back(std::move(town));
    d.townKeys.insert(muni, h, key, t);
    Municipality& m = d.munis[muni];
    m.towns.push_back(t);
    // The narrowing to 16 bits loses nothing, as placeTown() hands on no key longer than
    // kLongestKey.
    m.longestTown = std::uint16_t(std::max<std::size_t>(m.longestTown, key.size()));
    m.townLengths |= lengthBit(key.size());
    return t;
  }

  void addRecordToTown(std::uint32_t t, std::uint32_t record, TownNote note) {
    townOf[record] = t;
    noteOf[record] = std::move(note);
    ++d.towns[t].count;
  }

  // Each town's records and notes side by side, in id order.
  void layOutTowns() {
    // A running sum: counts of 2, 0 and 3 give first values of 0, 2 and 2, and five slots in all.
    // count then starts again at zero as the write position within the run, and ends at its old
    // value.
    std::uint32_t next = 0;
    for (Town& t : d.towns) {
      t.first = next;
      next += t.count;
      t.count = 0;
    }
    d.townRecords.resize(next);
    d.townNotes.resize(next);
    // Records were read in id order, so walking them by index is what keeps each town's run in
    // that order. Offices and records without a town are still kNone and get no slot.
    for (std::uint32_t r = 0; r < townOf.size(); ++r) {
      if (townOf[r] == kNone) continue;
      Town& t = d.towns[townOf[r]];
      d.townRecords[t.first + t.count] = r;
      d.townNotes[t.first + t.count] = std::move(noteOf[r]);
      ++t.count;
    }
    // Both lists are used up here, the notes having been moved out, so no record can be placed in
    // a town after this.
    townOf = {};
    noteOf = {};
  }

  // A name of a town record, waiting for the municipality's region of the table.
  struct Named {
    std::u16string key;
    std::uint64_t hash;
    std::uint32_t record;
  };

  // The town records of municipality m into their towns, and its business offices keyed.
  void placeMunicipality(std::uint32_t m) {
    // Names are gathered before any is inserted, because start() is told how many entries the
    // municipality's region may need.
    std::vector<Named> named, aliases;
    std::vector<std::uint32_t> offices;
    for (std::uint32_t r : d.munis[m].records) {
      if (d.records[r].office) {
        offices.push_back(r);
        continue;
      }
      std::u16string key = placeTown(r);
      // An empty key means that placeTown() has already dealt with the record, as a fallback or a
      // numbered range, or that it has no usable name.
      if (key.empty()) continue;
      for (std::u16string& form : townNameForms(key)) {
        const std::uint64_t h = hashOf(form);
        aliases.push_back(Named{std::move(form), h, r});
      }
      const std::uint64_t h = hashOf(key);
      named.push_back(Named{std::move(key), h, r});
    }
    // This is an upper bound: records that share a name make one town, and overlong aliases are
    // passed over below.
    d.townKeys.start(m, named.size() + aliases.size());
    for (const Named& n : named) {
      const std::uint32_t t = town(m, n.key, n.hash);
      // placeTown() has already put the note in noteOf, so only the town and its count are set
      // here; addRecordToTown() would overwrite the note.
      townOf[n.record] = t;
      ++d.towns[t].count;
    }
    Municipality& muni = d.munis[m];
    for (const Named& a : aliases) {
      if (a.key.size() > kLongestKey) continue;
      // Aliases wait until every named record has its town, since the entry points to the town
      // found through townOf. They make no towns of their own.
      d.townKeys.insert(m, a.hash, a.key, townOf[a.record]);
      muni.longestTown = std::uint16_t(std::max<std::size_t>(muni.longestTown, a.key.size()));
      muni.townLengths |= lengthBit(a.key.size());
    }
    // This needs townOf filled for the whole municipality and the list of its towns complete.
    placeFoldedAndKana(m, aliases);
    d.officeKeys.start(m, offices.size());
    // Each office can add two entries, one for the head of its kanji name and one for that of its
    // kana.
    d.officeNameKeys.start(m, offices.size() * 2);
    for (std::uint32_t r : offices) {
      Record& rec = d.records[r];
      // For an office, the town column holds its address. If the key is empty or too long, the
      // office is left out of officeKeys but is still entered under its name below.
      std::u16string key = officeForm(normalised(d.view(rec.town)));
      if (!key.empty() && key.size() <= kLongestKey) {
        d.officeKeys.insert(m, hashOf(key), key, r);
        muni.offices = true;
        muni.officeLengths |= lengthBit(key.size());
      }
      // The position is taken before the push at the end of the loop. The address key is moved
      // into the name on the next line, so officeKeys must have read it by now.
      rec.officeName = std::uint32_t(d.officeNames.size());
      OfficeName name{officeNameKey(d.view(rec.business)), officeKanaKey(d.view(rec.businessKana)), std::move(key)};
      // Found by the first two characters of either key, then compared whole.
      for (const std::u16string* k : {&name.kanji, &name.kana}) {
        // A key of one character has no two-character head, so it gets no entry; the office may
        // still be found through its other key.
        if (k->size() < 2) continue;
        const std::u16string_view head = std::u16string_view(*k).substr(0, 2);
        d.officeNameKeys.insert(m, hashOf(head), head, r);
        muni.offices = true;
      }
      d.officeNames.push_back(std::move(name));
    }
  }

  // The folded names of municipality m's towns and their aliases, the names of a district's
  // towns without the district (原町区大町 as 原町大町 and as 大町), and the towns' kana.
  void placeFoldedAndKana(std::uint32_t m, const std::vector<Named>& aliases) {
    Municipality& muni = d.munis[m];
    std::vector<std::pair<std::u16string, std::uint32_t>> folded, kana;
    const auto addFolded = [&](std::u16string_view form, std::uint32_t t) {
      // Folding can leave nothing, as with a name that is only 字, and an empty key would be of no
      // use in a look-up.
      std::u16string f = foldedForm(form);
      if (!f.empty() && f.size() <= kLongestKey) folded.emplace_back(std::move(f), t);
    };
    for (std::uint32_t t : muni.towns) {
      Town& town = d.towns[t];
      town.folded = foldedForm(town.key);
      addFolded(town.key, t);
      if (!muni.ward) {
        // For 原町区大町 districtEnd() gives 3, so the forms are 原町 + 大町 and 大町 alone. When only one
        // character follows the 区, it is not entered alone, being too short to tell a town by.
        const std::size_t ku = districtEnd(town.key);
        if (ku) {
          muni.districts = true;
          addFolded(town.key.substr(0, ku - 1) + town.key.substr(ku), t);
          if (town.key.size() - ku >= 2) addFolded(town.key.substr(ku), t);
        }
      }
    }
    // Every alias is tried here, even one too long for townKeys, because the limit is applied to
    // its folded form.
    for (const Named& a : aliases) addFolded(a.key, townOf[a.record]);
    for (std::uint32_t r : muni.records) {
      const Record& rec = d.records[r];
      // The town with an empty key is the one numberedTown() makes; it has no name, so it gets no
      // kana either.
      if (rec.office || townOf[r] == kNone || !rec.townKana.size || d.towns[townOf[r]].key.empty()) continue;
      std::u16string k = kanaKey(normalised(d.view(rec.townKana)));
      // One entry is gathered per record, so a town with three records offers its kana three
      // times, and a reading that differs between records is kept as well.
      if (k.size() >= 2 && k.size() <= kLongestKey) kana.emplace_back(std::move(k), townOf[r]);
    }
    d.foldedKeys.start(m, folded.size());
    for (const auto& [key, t] : folded) {
      d.foldedKeys.insert(m, hashOf(key), key, t);
      muni.longestFolded = std::uint16_t(std::max<std::size_t>(muni.longestFolded, key.size()));
      muni.foldedLengths |= lengthBit(key.size());
    }
    d.kanaKeys.start(m, kana.size());
    for (const auto& [key, t] : kana) {
      d.kanaKeys.insert(m, hashOf(key), key, t);
      muni.longestKana = std::uint16_t(std::max<std::size_t>(muni.longestKana, key.size()));
      muni.kanaLengths |= lengthBit(key.size());
    }
  }

  // The end of a district's name (X区) at the start of a town key, after one to five letters;
  // 0 when it has none.
  static std::size_t districtEnd(std::u16string_view key) {
    // The search starts at index 1, so a 区 that opens the name is no district. 原町区大町 gives 3, the
    // index after the 区; 原町区 alone gives 0, as no town name follows.
    for (std::size_t i = 1; i < key.size() && i <= 5; ++i) {
      if (key[i] == u'区') return i + 1 < key.size() ? i + 1 : 0;
      if (isDigit(key[i]) || isMark(key[i])) return 0;
    }
    return 0;
  }

  // A town record: the municipality's fallbacks for the names Japan Post writes without a
  // town; else the key of its town name, its note parsed into noteOf.
  std::u16string placeTown(std::uint32_t r) {
    // An empty result tells placeMunicipality() not to key the record. A record without a town
    // name whose note fits none of the cases below ends in no town.
    const Record& rec = d.records[r];
    Municipality& m = d.munis[rec.muni];
    const QStringView name = d.view(rec.town);
    const QStringView note = d.view(rec.note);
    if (name.isEmpty()) {
      if (note == kNotListed) {
        // The first such record in id order is kept; later ones change nothing.
        if (m.notListed == kNone) m.notListed = r;
      } else if (note.endsWith(kWholeArea) && note.size() > kWholeArea.size() &&
                 m.city.endsWith(note.chopped(kWholeArea.size()))) {
        // 小菅村一円 comes here: without 一円 it is 小菅村, which is how the city name 北都留郡小菅村 ends. A bare
        // 一円 is kept out by the size test, since any name ends with an empty text.
        if (m.wholeArea == kNone) m.wholeArea = r;
      } else if (note.endsWith(kNumberedNext)) {
        TownNote any;
        // No range is given in this note, so the record gets a single AnyBanchi item in place of
        // parsed numbers.
        any.items.emplace_back().kind = NoteItem::Kind::AnyBanchi;
        numberedTown(r, std::move(any));
      }
      return {};
    }
    // 小菅村の次に１～６６３番地がくる場合, kept as a town name: the numbers right after the
    // municipality's name, in that range.
    if (std::optional<QString> range = name.endsWith(u"場合") ? numberedRange(m.city, name) : std::nullopt) {
      numberedTown(r, parseTownNote(u'（' + *range + u'）'));
      return {};
    }
    // A name ending in 場合 from which numberedRange() gets no range comes on to here and is keyed
    // like any other town name.
    std::u16string key = canonicalKey(name);
    if (key.size() > kLongestKey) return {};
    // 大島町の次に番地がくる場合 after a town name says no more than the name.
    if (!note.isEmpty() && !note.endsWith(kNumberedNext)) noteOf[r] = parseTownNote(note);
    // One direction in one note is enough to set the flag for the whole municipality. A record
    // without a parsed note has no items and leaves it as it was.
    for (const NoteItem& item : noteOf[r].items) m.directions |= item.kind == NoteItem::Kind::Direction;
    return key;
  }

  // A municipality has at most one such town, made at first need and shared by all its numbered
  // records. Its key stays empty and it is entered neither in townKeys nor in the municipality's
  // list of towns, so it is reached only through m.numbered.
  void numberedTown(std::uint32_t r, TownNote note) {
    Municipality& m = d.munis[d.records[r].muni];
    if (m.numbered == kNone) {
      m.numbered = std::uint32_t(d.towns.size());
      Town town;
      town.muni = d.records[r].muni;
      d.towns.push_back(std::move(town));
    }
    addRecordToTown(m.numbered, r, std::move(note));
  }

  // Building towns (every record a floor) and the town each stands in: the longest other town
  // of the municipality whose name begins its name.
  void tieBuildings() {
    // Pairs of base town and building name are gathered first, because the buildings of one base
    // can lie far apart among the towns.
    std::vector<std::pair<std::uint32_t, BuildingName>> found;
    for (std::uint32_t b = 0; b < d.towns.size(); ++b) {
      Town& building = d.towns[b];
      // A town without records is no building, and a single note that is not a floor clears the
      // flag.
      building.floors = building.count > 0;
      for (const TownNote& n : d.notesOf(building)) building.floors &= n.isFloors();
      if (!building.floors || building.key.empty()) continue;
      const std::u16string_view name = building.key;
      // Heads are tried from one character short of the whole name downwards, so the first hit is
      // the longest. A name of one character starts at 0 and never enters the loop.
      for (std::size_t len = name.size() - 1; len >= 1; --len) {
        const std::u16string_view head = name.substr(0, len);
        std::uint32_t base = kNone;
        d.townKeys.forEach(d.townKeys.find(building.muni, hashOf(head), head), [&](std::uint32_t t) {
          if (d.towns[t].key == head && !d.towns[t].floors) base = t;
        });
        if (base == kNone) continue;
        building.base = base;
        // front() has a record to return, since floors is true only when count is above zero.
        const QStringView stored = d.view(d.records[d.recordsOf(building).front()].town);
        for (std::u16string& form : buildingForms(d.towns[base].key, building.key, stored)) {
          found.emplace_back(base, BuildingName{std::move(form), b});
        }
        break;
      }
    }
    // Being stable, the sort keeps the names of one base in the order they were found. Bases 7, 3,
    // 7 become 3, 7, 7.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [base, name] : found) {
      Town& t = d.towns[base];
      // Only the first name of a base sets where its run starts; in that example town 3 starts at
      // 0 and town 7 at 1 with a count of 2.
      if (!t.buildingsCount) t.buildingsFirst = std::uint32_t(d.buildings.size());
      ++t.buildingsCount;
      d.buildings.push_back(std::move(name));
    }
  }

  // The number offered is that of the next list. If the table returns it, the form is new and the
  // list is added; otherwise the form already has one, as when 府中市 stands in two prefectures. The
  // lists and the table must grow together.
  static void keyMunicipality(KeyTable& keys, std::vector<std::vector<std::uint32_t>>& lists,
                              std::u16string_view form, std::uint32_t m) {
    const std::uint32_t fresh = std::uint32_t(lists.size());
    const std::uint32_t list = keys.insert(hashOf(form), form, fresh);
    if (list == fresh) lists.emplace_back();
    std::vector<std::uint32_t>& munis = lists[list];
    // Two forms of one municipality can fold to the same key, so it is checked for before being
    // added.
    if (std::find(munis.begin(), munis.end(), m) == munis.end()) munis.push_back(m);
  }

  void keyMunicipalities() {
    for (std::uint32_t p = 0; p < d.prefs.size(); ++p) {
      const std::u16string& key = d.prefs[p].key;
      if (key.empty() || key.size() > kLongestKey) continue;
      d.prefKeys.insert(hashOf(key), key, p);
      d.longestPref = std::uint16_t(std::max<std::size_t>(d.longestPref, key.size()));
    }
    for (std::uint32_t m = 0; m < d.munis.size(); ++m) {
      for (const std::u16string& form : municipalityForms(d.munis[m].city)) {
        if (form.empty() || form.size() > kLongestKey) continue;
        keyMunicipality(d.muniKeys, d.muniLists, form, m);
        d.longestMuni = std::uint16_t(std::max<std::size_t>(d.longestMuni, form.size()));
        d.muniLengths |= lengthBit(form.size());
        // No length test is needed after folding, which writes at most one character for each one
        // it reads.
        const std::u16string folded = foldedForm(form);
        if (folded.empty()) continue;
        keyMunicipality(d.foldedMuniKeys, d.foldedMuniLists, folded, m);
        d.longestFoldedMuni = std::uint16_t(std::max<std::size_t>(d.longestFoldedMuni, folded.size()));
        d.foldedMuniLengths |= lengthBit(folded.size());
      }
    }
  }

};

}  // namespace

// Any failure in reading ZIPDATA gives up the whole build and returns the error; a partly filled
// index is never handed out.
DbResult<std::shared_ptr<const AddressIndex>> AddressIndex::build(Connection& conn) {
  if (DbStatus refused = conn.requireOrdinaryTable(schema::kZipTable)) return *refused;
  // The order by id carries through the build: record indices follow it, and so do the runs of
  // each town and the choice of the first fallback record.
  DbResult<Recordset> rs = conn.execute(QStringLiteral("SELECT * FROM ZIPDATA ORDER BY id"));
  if (!rs) return rs.error();
  const auto column = [&](const QString& name) {
    const DbResult<int> index = rs->fieldIndex(name);
    return index ? *index : -1;
  };
  const int cId = column(schema::kId), cZip = column(schema::kZipCode), cPref = column(schema::kPrefKanji),
            cCity = column(schema::kCityKanji), cTown = column(schema::kTownKanji), cCode = column(schema::kCityCode),
            cPrefKana = column(schema::kPrefKana), cCityKana = column(schema::kCityKana),
            cTownKana = column(schema::kTownKana), cCompany = column(schema::kCompanyKanji),
            cCompanyKana = column(schema::kCompanyKana), cComment = column(schema::kCommentKanji);
  // The other columns may be missing and then stay -1. These four are asked for again so that the
  // error itself can be returned.
  for (const QString* name : {&schema::kId, &schema::kZipCode, &schema::kPrefKanji, &schema::kCityKanji}) {
    const DbResult<int> index = rs->fieldIndex(*name);
    if (!index) return index.error();
  }

  // The data lives on the heap, so the builder's reference holds while it is filled, and moving
  // the pointer into the index at the end does not move the data.
  auto data = std::make_unique<Data>();
  Builder b{*data, {}, {}, {}, {}};
  data->records.reserve(150'000);
  data->codes.reserve(150'000);
  std::size_t offices = 0;  // business office records
  QHash<QString, std::uint32_t> noteIndex;  // note text -> data->noteTexts index
  // The records come grouped by municipality: the previous record's names are compared as
  // the engine hands them, and the municipality is looked up only when they change.
  QByteArray lastPref, lastCity;
  // With no municipality yet, the first usable row is bound to look one up.
  std::uint32_t lastMuni = kNone;
  // Texts go straight into the index's buffer.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  data->texts.reserve(8'000'000);
  // A TextRef is an offset and a length, not a pointer, so it stays valid when the buffer grows.
  // The buffer is first widened to the most the decoder may write, then cut back: 9 bytes of UTF-8
  // for three kanji leave 3 characters.
  const auto text = [&](int column) -> TextRef {
    if (column < 0) return {};
    const Recordset::Cell cell = rs->cell(column);
    if (cell.kind != Recordset::Cell::Kind::Text || cell.text.isEmpty()) return {};
    std::u16string& texts = data->texts;
    const std::size_t at = texts.size();
    texts.resize(at + std::size_t(utf8.requiredSpace(cell.text.size())));
    QChar* begin = reinterpret_cast<QChar*>(texts.data() + at);
    QChar* end = utf8.appendToBuffer(begin, cell.text);
    texts.resize(at + std::size_t(end - begin));
    return TextRef{std::uint32_t(at), std::uint32_t(end - begin)};
  };
  const auto bytesOf = [&](int column) {
    const Recordset::Cell cell = rs->cell(column);
    return cell.kind == Recordset::Cell::Kind::Text ? cell.text : QByteArrayView();
  };
  while (!rs->eof()) {
    // Only rows kept as records count, and the test comes before one is added, so a table of
    // exactly a million passes.
    if (data->records.size() >= kMaxRecords) {
      return DbError{kErrWorkLimit, QStringLiteral("ZIPDATA に %1 件を超えるレコードがあります。").arg(kMaxRecords)};
    }
    const Recordset::Cell id = rs->cell(cId);
    const QByteArrayView zip = bytesOf(cZip);
    const std::optional<std::uint32_t> code = sevenDigits(zip);
    const bool office = !isNull(*rs, cCompany);
    // A row without an integer id, a seven-digit code in a text cell, a prefecture and a city is
    // passed over without an error.
    if (id.kind == Recordset::Cell::Kind::Integer && code && !isNull(*rs, cPref) && !isNull(*rs, cCity)) {
      Record rec;
      rec.id = id.number;
      rec.code = *code;
      const QByteArrayView pref = bytesOf(cPref), city = bytesOf(cCity);
      if (lastMuni == kNone || pref != lastPref || city != lastCity) {
        // A QByteArrayView owns no bytes, so the names are copied to be compared with those of the
        // next row.
        lastPref = pref.toByteArray();
        lastCity = city.toByteArray();
        lastMuni = b.municipality(rs->value(cPref).value_or(QString()), rs->value(cCity).value_or(QString()),
                                  cCode >= 0 ? int(rs->cell(cCode).number) : 0);
      }
      rec.muni = lastMuni;
      // The reference is taken after municipality(), which may have made munis grow and move.
      Municipality& m = data->munis[rec.muni];
      // The kana come from the first town record that has any for the city; office records are not
      // asked.
      if (!office && m.cityKana.isEmpty()) {
        m.prefectureKana = rs->value(cPrefKana).value_or(QString());
        m.cityKana = rs->value(cCityKana).value_or(QString());
      }
      rec.town = text(cTown);
      rec.office = office;
      if (office) {
        rec.business = text(cCompany);
        rec.businessKana = text(cCompanyKana);
      } else {
        rec.townKana = text(cTownKana);
        rec.note = text(cComment);
        if (rec.note.size) {
          const QString note = data->string(rec.note);
          auto it = noteIndex.constFind(note);
          if (it == noteIndex.constEnd()) {
            // Equal notes share one entry in noteTexts, and the record keeps its index.
            it = noteIndex.insert(note, std::uint32_t(data->noteTexts.size()));
            data->noteTexts.push_back(note);
          }
          rec.noteText = *it;
        }
      }
      const std::uint32_t r = std::uint32_t(data->records.size());
      m.records.push_back(r);
      data->codes.emplace_back(rec.code, r);
      data->records.push_back(std::move(rec));
      if (office) ++offices;
    }
    if (DbStatus failed = rs->moveNext()) return *failed;
  }
  // The rows are done with here, before readHistory() uses the connection again.
  rs->close();

  const std::size_t towns = data->records.size() - offices;
  data->townKeys.prepare(data->munis.size(), towns, towns * 8);
  data->officeKeys.prepare(data->munis.size(), offices, offices * 16);
  data->officeNameKeys.prepare(data->munis.size(), offices * 2, offices * 4);
  data->foldedKeys.prepare(data->munis.size(), towns * 2, towns * 16);
  data->kanaKeys.prepare(data->munis.size(), towns, towns * 10);
  // Every town made while placing has at least one record, so the number of town records is enough
  // room for them all.
  data->towns.reserve(towns);
  // kNone marks a record as having no town, and layOutTowns() relies on it to pass over the rest.
  b.townOf.assign(data->records.size(), kNone);
  b.noteOf.resize(data->records.size());
  for (std::uint32_t m = 0; m < data->munis.size(); ++m) b.placeMunicipality(m);
  b.layOutTowns();
  b.tieBuildings();
  b.keyMunicipalities();
  // Pairs sort by code, then by record index, so records that share a code lie together in id
  // order.
  std::sort(data->codes.begin(), data->codes.end());
  // Earlier editions' names and codes, when the file holds them; a file whose history cannot be
  // read answers by today's data alone.
  if (DbResult<History> history = readHistory(conn); history && !history->empty()) addHistory(*data, *history);
  return std::shared_ptr<const AddressIndex>(new AddressIndex(std::move(data)));
}

AddressIndex::AddressIndex(std::unique_ptr<Data> data) : d_(std::move(data)) {}
// The destructor is defined here, where Data is a complete type, as unique_ptr needs that to
// delete it.
AddressIndex::~AddressIndex() = default;

// Offices are included; rows that build() passed over are not.
std::size_t AddressIndex::recordCount() const { return d_->records.size(); }

}  // namespace telmaro
