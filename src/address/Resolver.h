// The work of one resolve, shared by the files that answer its parts: AddressResolve.cpp (the
// whole, postal codes, the prefecture and the municipality), ResolveTowns.cpp (finding the town),
// ResolveNear.cpp (towns and municipalities near what the text writes) and ResolveAnswers.cpp
// (judging the town's records, the candidates and the answer). Private to src/address.
#pragma once

#include "address/AddressFold.h"
#include "address/AddressIndex.h"
#include "address/AddressPolicy.h"
#include "address/IndexData.h"
#include "address/TownJudge.h"

#include <array>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace telmaro::address {

// The hashes of the first 1, 2, ... characters of text (h[k] covers k characters), up to limit
// canonical characters, and how many canonical characters each beginning holds (n[k]).
struct PrefixHashes {
  static constexpr std::size_t kMax = 256;
  std::array<std::uint64_t, kMax + 1> h;  // only h[0 .. size] and n[0 .. size] are set
  std::array<std::uint16_t, kMax + 1> n;
  std::size_t size = 0;

  PrefixHashes(std::u16string_view text, std::size_t limit) {
    h[0] = kHashStart;
    n[0] = 0;
    const std::size_t end = std::min(text.size(), kMax);
    std::size_t k = 0;
    for (; k < end && n[k] < limit; ++k) {
      h[k + 1] = hashOn(h[k], text[k]);
      n[k + 1] = std::uint16_t(n[k] + (canonical(text[k]) != 0));
    }
    size = k;
  }

  // Whether the beginning of k characters is a key of the lengths in mask worth looking up: it
  // ends on a character that counts (the shorter beginning without it was tried, or will be).
  bool worthProbing(std::size_t k, std::uint64_t mask) const {
    return n[k] != n[k - 1] && (mask & lengthBit(n[k]));
  }
};

// One reading of the municipality: the name form the text begins with, and its municipalities.
struct MuniReading {
  std::size_t length = 0;
  std::pmr::vector<std::uint32_t> munis;
  std::uint32_t former = kNone;  // a former name's (Data::formerMunis): munis are today's of it
};

// A town found in one municipality: where the text names it, and the towns that name stands for.
struct TownHit {
  std::uint32_t muni = kNone;
  std::size_t start = 0;   // where the town's name begins in the normalised text
  std::size_t length = 0;  // its length there (0: the numbers right after the municipality)
  const RegionTable* table = nullptr;           // the table that gave towns
  std::uint32_t towns = RegionTable::kAbsent;  // the towns of the name, as the table gives them
  std::uint32_t numbered = kNone;      // the town of numbers right after the municipality's name
  std::u16string direction;
  std::uint32_t alsoNumbered = kNone;  // that town as another reading of a town named by a number
  TownFound found = TownFound::Exact;

  std::size_t end() const { return start + length; }
};

// A letter of a name: kana, kanji, a Latin letter.
inline bool isNameLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= 0x3041 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || c == u'々';
}

class Resolver {
 public:
  Resolver(const AddressIndex::Data& d, QStringView source, QStringView name = {})
      : d_(d), source_(source), name_(name) {}

  AddressAnswer run();

 private:
  // ---- AddressResolve.cpp: postal codes, the prefecture, the municipality ----------------------
  AddressAnswer codeAnswer(QStringView written);
  std::size_t readGivenCode();
  void checkGivenCode();
  void readAddress(std::size_t at);
  std::size_t readPrefecture(std::size_t at, std::uint32_t& pref);
  std::pmr::vector<MuniReading> muniReadings(std::size_t at, std::uint32_t pref, bool folded);
  // The former municipality names the text begins with at at (in pref unless kNone), longest
  // first, each with today's municipalities of it.
  std::pmr::vector<MuniReading> formerReadings(std::size_t at, std::uint32_t pref);
  // Reads the town after a former name of at least atLeast characters as under today's names;
  // false when none of them is followed by a town of today's.
  bool readFormerTown(std::span<const MuniReading> former, std::size_t at, std::size_t atLeast, const AddressCase& c);
  // What the answer says of the former name it was read by: the reason, the history, and the
  // reading naming both (浜松市中区→浜松市中央区).
  void markFormer(const MuniReading& reading, std::span<const TownHit> hits);
  // The text names after the municipality, from after on, a town an earlier edition had there
  // and today's data lacks, whose code today's towns still have: answered by them (one code
  // decided), true; false when it names none.
  // Only a name of at least minLength characters counts (longer than a town of today's found).
  bool formerTownAnswer(const MuniReading& reading, std::size_t after, std::size_t minLength = 1);
  // A retired postal code's answer: today's records for its last address; nullopt when code is
  // none of the history's.
  std::optional<AddressAnswer> retiredAnswer(std::uint32_t code) const;
  std::size_t skipMarks(std::size_t at) const;

  // ---- ResolveTowns.cpp: the town ----------------------------------------------------------------
  // The longest town of each of munis that the text names from start on, exactly or folded;
  // with boundaryOnly, only towns whose name the text does not go on past with letters.
  std::pmr::vector<TownHit> findTowns(std::span<const std::uint32_t> munis, std::size_t start, bool boundaryOnly);
  void exactTowns(std::span<const std::uint32_t> munis, std::size_t from, const std::u16string& direction,
                  std::pmr::vector<TownHit>& hits);
  void foldedTowns(std::span<const std::uint32_t> munis, std::size_t start, std::pmr::vector<TownHit>& hits);
  std::size_t repeatedEnd(std::size_t start, std::span<const std::uint32_t> munis) const;
  std::vector<std::pair<std::size_t, std::u16string>> directionStarts(std::size_t start);
  std::u16string directionAfter(std::u16string_view tail);
  // Whether the source text had a blank, a bracket or a middle dot just before normalised at.
  bool droppedBefore(std::size_t at) const;
  // Whether what follows normalised at ends a name: nothing, a number, a mark, a blank, 字.
  bool boundaryAt(std::size_t at) const;
  // Whether normalised i is a letter of a name: kana, kanji, a Latin letter, or the digits of a
  // kanji numeral that a name goes on after (千歳).
  bool letterAt(std::size_t i) const;
  // How many letters (letterAt) stand from at on.
  std::size_t lettersAt(std::size_t at) const;
  // Whether the town of hit is a building's (its records its floors).
  bool endsInBuilding(const TownHit& hit) const;
  // Whether letters after the town of hit go on to a name the data does not have (日本橋１ after a
  // town 日本): any letters but 町 after a name the data writes without it (上屋敷町 for 上屋敷).
  bool continuesName(const TownHit& hit, std::size_t tailAt) const;
  // Whether other is near enough to muni to take a town written under it: a ward of the same
  // city (Tokyo's wards among themselves).
  bool neighbours(std::uint32_t muni, std::uint32_t other) const;

  // ---- ResolveNear.cpp: near forms -----------------------------------------------------------------
  // The towns of muni that the text from at names only near their names: by their kana, a
  // character off, or without a leading part; the nearest first.
  std::pmr::vector<std::uint32_t> nearTowns(std::uint32_t muni, std::size_t at);
  // The municipality of pref whose name the text from at writes a character off; its length in
  // *length. kNone when there is not exactly one.
  std::uint32_t nearMunicipality(std::uint32_t pref, std::size_t at, std::size_t* length);

  // ---- ResolveAnswers.cpp: the records, the candidates, the answer ------------------------------
  struct TownResult {
    explicit TownResult(std::pmr::memory_resource* memory) : records(memory) {}
    std::pmr::vector<std::uint32_t> records;  // best first
    std::optional<std::uint32_t> decided;     // index into records of the one code, when decided
    AddressLevel level = AddressLevel::Town;
    std::uint32_t town = kNone;
    std::optional<std::uint32_t> chome;
    std::size_t restAt = 0;
    std::size_t numbersAt = std::u16string_view::npos;  // where the block numbers begin
    bool continues = false;  // letters after the town's name go on to a name the data lacks
    bool building = false;   // a building of the data was named after the town
    RecordsSay say = RecordsSay::OneCode;
  };
  TownResult judgeHit(const TownHit& hit);
  void townAnswer(std::span<const std::uint32_t> written, std::size_t after, std::pmr::vector<TownHit>& hits,
                  AddressCase c);
  void cityAnswer(const MuniReading& reading, std::size_t at, AddressCase c);
  void prefectureAnswer(std::uint32_t pref, std::size_t at);
  // The business offices at the address after the municipality, stored as the text writes it or
  // more coarsely (the town and chome only), after the town's candidates; with mayDecide, the one
  // a name written with the address names is decided (else one whose code answers where the
  // town decides none, or a PO box).
  void addOffices(std::span<const std::uint32_t> munis, std::size_t after, bool mayDecide);
  // The offices of munis that a name written with the address names (given beside the text,
  // before the address, or from normalised nameAt on) and whose address the text's (address, in
  // officeForm) falls inside or holds.
  std::pmr::vector<std::uint32_t> namedOffices(std::span<const std::uint32_t> munis, std::u16string_view address,
                                               std::size_t nameAt, bool poBox);
  // The length of the prefecture's name that begins at normalised at; 0 when none does.
  std::size_t prefectureLength(std::size_t at) const;
  bool municipalityBeginsAt(std::size_t at) const;
  // How much a reading from normalised at may find (as found() in run() counts): 3 where a
  // municipality's name begins there, after a prefecture's or not; 1 where a prefecture's alone
  // does; 0 where no place's does.
  int mostFoundAt(std::size_t at) const;
  // Whether the source text just before normalised at (blanks aside) opens a bracket after
  // numbers (５６９（, ３番地（).
  bool notesNumbers(std::size_t at) const;
  void addCandidate(std::vector<AddressCandidate>& list, std::uint32_t r) const;
  void addCandidates(std::span<const std::uint32_t> records);
  void addFallback(std::uint32_t muni);
  void decideIfOneCode();
  void setOneCityRead(std::uint32_t m);
  void setCityRead(std::span<const std::uint32_t> munis, std::size_t at, std::size_t length);
  void setNormalized(const TownHit& hit, const TownResult& result);
  void noteTextAfter(const TownHit& hit, const TownResult& result);
  std::size_t numbersStart(std::size_t at, const TownResult& result) const;
  QString typed(std::size_t from, std::size_t to) const;
  QString restFrom(std::size_t at) const;
  // Where normalised at begins in the source, with the opening brackets before it.
  std::uint32_t sourceStart(std::size_t at) const;

  const AddressIndex::Data& d_;
  QStringView source_;
  // The working lists of one resolve live here, so that a resolve allocates almost nothing.
  std::array<std::byte, 16384> buffer_;
  std::pmr::monotonic_buffer_resource arena_{buffer_.data(), buffer_.size()};
  // The normalised text and its folded stretches, in buffers each thread keeps from one resolve
  // to the next.
  NormalText& text_ = threadText();
  static NormalText& threadText() {
    thread_local NormalText text;
    return text;
  }
  FoldedText& folded_ = threadFolded();
  static FoldedText& threadFolded() {
    thread_local FoldedText text;
    return text;
  }
  std::u16string_view s_;        // the normalised text up to where the address ends
  bool textAfter_ = false;       // the text went on past the address (a telephone number, ...)
  std::size_t muniAt_ = 0;       // where the municipality's name was read
  std::size_t addressEnd_ = std::u16string_view::npos;  // where the address's numbers end (a name may follow)
  QStringView name_;             // a name given beside the text (a list's name column)
  QStringView leading_;          // a name the text writes before the address
  AddressAnswer answer_;
};

}  // namespace telmaro::address
