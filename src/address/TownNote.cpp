// Reading Japan Post's town notes into conditions.
#include "address/TownNote.h"

#include "address/AddressText.h"

#include <QString>

#include <optional>

namespace telmaro::address {

Fit NumberRange::fit(const std::uint32_t* numbers, int count) const {
  const int m = count < depth ? count : depth;
  bool aboveLo = false;  // the numbers are past lo on the first m places
  bool belowHi = false;
  for (int i = 0; i < m && !aboveLo; ++i) {
    if (numbers[i] < lo[std::size_t(i)]) return Fit::No;
    if (numbers[i] > lo[std::size_t(i)]) aboveLo = true;
  }
  for (int i = 0; i < m && !belowHi; ++i) {
    if (hi[std::size_t(i)] == kOpen) {
      belowHi = true;
      break;
    }
    if (numbers[i] > hi[std::size_t(i)]) return Fit::No;
    if (numbers[i] < hi[std::size_t(i)]) belowHi = true;
  }
  if (m == depth) return Fit::Yes;
  // Fewer numbers than the range compares: inside unless they stop on one of its ends.
  return aboveLo && belowHi ? Fit::Yes : Fit::Maybe;
}

bool TownNote::isFloors() const {
  if (items.empty()) return false;
  for (const NoteItem& item : items) {
    if (item.kind != NoteItem::Kind::Floor && item.kind != NoteItem::Kind::LowOrNone) return false;
  }
  return true;
}

namespace {

// A middle dot inside a note: between numbers it gives alternatives of the last number
// (４の２・４・６ is 4-2, 4-4, 4-6); elsewhere it joins items as 、 does.
constexpr char16_t kDot = u'\uE030';

// The suffix mark a part of numbers ended with.
enum class Suffix : std::uint8_t { None, Chome, Banchi, Go };

std::u16string_view u16(const char16_t* s) { return std::u16string_view(s); }

bool startsWith(std::u16string_view s, std::u16string_view p) { return s.substr(0, p.size()) == p; }

// A part of a note item: a range of number tuples, with its alternatives, and its suffix.
struct NumberPart {
  std::vector<NumberRange> ranges;
  Suffix suffix = Suffix::None;
};

class ItemReader {
 public:
  explicit ItemReader(std::u16string_view s) : s_(s) {}

  bool atEnd() const { return i_ >= s_.size(); }
  bool atDigit() const { return i_ < s_.size() && isDigit(s_[i_]); }
  std::size_t pos() const { return i_; }

  // A tuple of numbers separated by "-" or by a mark followed by a digit (５１３３番地２).
  // Its last mark, if no digit follows, is left for the caller.
  std::optional<std::vector<std::uint32_t>> tuple() {
    std::vector<std::uint32_t> t;
    while (atDigit()) {
      unsigned long long v = 0;
      while (atDigit()) {
        v = v * 10 + unsigned(s_[i_] - u'0');
        if (v > 99'999'999) return std::nullopt;
        ++i_;
      }
      t.push_back(std::uint32_t(v));
      if (t.size() > 3) return std::nullopt;
      if (i_ + 1 < s_.size() && isMark(s_[i_]) && s_[i_] != kChome && isDigit(s_[i_ + 1])) {
        ++i_;
        continue;
      }
      break;
    }
    if (t.empty()) return std::nullopt;
    return t;
  }

  // A mark that ends a part of numbers: 丁目, or 番地 / 番 / 号 (block numbers), or none.
  Suffix suffix() {
    if (i_ < s_.size() && s_[i_] == kChome) {
      ++i_;
      return Suffix::Chome;
    }
    if (i_ < s_.size() && s_[i_] == kGo) {
      ++i_;
      return Suffix::Go;
    }
    if (i_ < s_.size() && (s_[i_] == kBanchi || s_[i_] == kBan)) {
      ++i_;
      return Suffix::Banchi;
    }
    return Suffix::None;
  }

  bool take(std::u16string_view word) {
    if (!startsWith(s_.substr(i_), word)) return false;
    i_ += word.size();
    return true;
  }

  // A range: a tuple, an optional suffix, then ~ and a second tuple, or an open end.
  std::optional<NumberPart> part() {
    NumberPart result;
    std::optional<std::vector<std::uint32_t>> lo = tuple();
    if (!lo) return std::nullopt;
    Suffix first = suffix();
    NumberRange r;
    r.depth = std::uint8_t(lo->size());
    for (std::size_t k = 0; k < lo->size(); ++k) r.lo[k] = r.hi[k] = (*lo)[k];
    if (take(u"~")) {
      if (atDigit()) {
        std::optional<std::vector<std::uint32_t>> hi = tuple();
        if (!hi) return std::nullopt;
        // A longer upper end: the lower end counts from its first sub-number (７～１０－３).
        while (lo->size() < hi->size()) lo->push_back(0);
        r.depth = std::uint8_t(lo->size());
        const Suffix second = suffix();
        if (hi->size() < lo->size() && (*hi)[0] > (*lo)[0]) {
          // A shorter upper end above the lower end's first number: with 番地 it ends the
          // numbers themselves (７９９の１～８６７番地); bare or with 号 it ends the sub-numbers
          // (３の２～６, １番１～２３号).
          if (second == Suffix::Banchi) {
            hi->resize(lo->size(), NumberRange::kOpen);
          } else if ((*hi)[0] < lo->back()) {
            return std::nullopt;
          }
        }
        // Otherwise a shorter upper end keeps the lower end's first numbers (５３６３－７～８ is
        // 5363-7 to 5363-8).
        const std::size_t skip = lo->size() - hi->size();
        for (std::size_t k = 0; k < hi->size(); ++k) r.hi[skip + k] = (*hi)[k];
        if (second == Suffix::Go) {
          // 号 numbers the houses of a block: the upper end's suffix, not the part's.
        } else if (first != Suffix::None && second != Suffix::None && first != second) {
          return std::nullopt;
        }
        if (first == Suffix::None && second != Suffix::Go) first = second;
      } else {
        setOpenAbove(r);  // １７００番地～
      }
    }
    for (std::size_t k = 0; k < r.depth; ++k) {
      if (r.lo[k] != r.hi[k]) {
        if (r.lo[k] > r.hi[k]) return std::nullopt;  // an upper end below the lower
        break;
      }
    }
    if (take(u"以上") || take(u"以降")) {
      setOpenAbove(r);
    } else if (take(u"以下")) {
      for (std::size_t k = 0; k < r.depth; ++k) r.lo[k] = 0;
    }
    result.ranges.push_back(r);
    // Alternatives of the last number: ４の２・４・６, ３丁目１８・２１番.
    while (i_ + 1 < s_.size() && s_[i_] == kDot && isDigit(s_[i_ + 1])) {
      ++i_;
      std::optional<NumberPart> alt = part();
      if (!alt) return std::nullopt;
      for (NumberRange a : alt->ranges) {
        if (a.depth == 1 && lo->size() > 1) {
          NumberRange widened = r;
          widened.lo[r.depth - 1] = a.lo[0];
          widened.hi[r.depth - 1] = a.hi[0];
          result.ranges.push_back(widened);
        } else {
          result.ranges.push_back(a);
        }
      }
      if (first == Suffix::None) first = alt->suffix;
    }
    result.suffix = first;
    return result;
  }

  std::u16string_view restText() const { return s_.substr(i_); }
  std::u16string_view textBefore(std::size_t end) const { return s_.substr(0, end); }

 private:
  static void setOpenAbove(NumberRange& r) {
    for (std::size_t k = 0; k < r.depth; ++k) r.hi[k] = NumberRange::kOpen;
  }

  std::u16string_view s_;
  std::size_t i_ = 0;
};

// Words after numbers that make a form the parser does not read (ranges of 地割, 線, 条, and
// 以内), as opposed to the rest of a name.
bool holdsNumberWord(std::u16string_view tail) {
  for (const char16_t* word : {u"地割", u"線", u"条", u"以", u"番", u"丁"}) {
    if (tail.find(word) != std::u16string_view::npos) return true;
  }
  return false;
}

NoteItem unread() {
  NoteItem item;
  item.kind = NoteItem::Kind::Unread;
  return item;
}

// What an item says, before its neighbours lend it their marks.
struct DraftItem {
  NoteItem item;
  Suffix firstSuffix = Suffix::None;  // of the first part of numbers
  bool bareNumbers = false;           // one part of numbers with no mark and no name
};

DraftItem readItem(std::u16string_view s) {
  DraftItem d;
  NoteItem& item = d.item;
  if (s.empty()) {
    d.item = unread();
    return d;
  }
  if (s == u16(u"その他")) {
    item.kind = NoteItem::Kind::Other;
    return d;
  }
  if (s == u16(u"丁目")) {
    item.kind = NoteItem::Kind::Numbers;
    item.anyChome = true;
    return d;
  }
  if (s == u16(u"番地") || s == u16(u"大字")) {
    item.kind = NoteItem::Kind::AnyBanchi;
    return d;
  }
  if (s == u16(u"番地のみ")) {
    item.kind = NoteItem::Kind::NumbersOnly;
    return d;
  }
  if (s == u16(u"全域")) return d;
  if (holdsDirection(s)) {
    item.kind = NoteItem::Kind::Direction;
    item.directions.push_back(directionForm(s));
    return d;
  }
  ItemReader r(s);
  std::size_t nameEnd = 0;
  while (nameEnd < s.size() && !isDigit(s[nameEnd])) ++nameEnd;
  const std::u16string_view name = s.substr(0, nameEnd);
  if (name.find(u"その他") != std::u16string_view::npos || name.find(u'~') != std::u16string_view::npos ||
      name.find(kDot) != std::u16string_view::npos) {
    d.item = unread();
    return d;
  }
  if (nameEnd == s.size()) {
    item.name = canonicalForm(name);
    return d;  // a sub-area name
  }
  r.take(name);

  // A name with a number in it (八ツ松 is 8ツ松 once normalised, 一番町 1-町, 北２区 北2区):
  // numbers followed by a word that no number form takes.
  const auto asName = [&] {
    NoteItem named;
    named.name = canonicalForm(s);
    d.item = named;
    return d;
  };
  const bool range = s.find(u'~') != std::u16string_view::npos;
  std::optional<NumberPart> first = r.part();
  if (!first) {
    if (!range) return asName();
    d.item = unread();
    return d;
  }
  if (first->suffix == Suffix::Chome) {
    for (const NumberRange& c : first->ranges) {
      if (c.depth != 1) {
        d.item = unread();
        return d;
      }
    }
    item.chome = first->ranges;
    if (r.atDigit()) {
      std::optional<NumberPart> block = r.part();
      if (!block) {
        d.item = unread();
        return d;
      }
      item.numbers = block->ranges;
    }
  } else {
    item.numbers = first->ranges;
  }
  if (!r.atEnd()) {
    if (!range && !holdsNumberWord(r.restText())) return asName();
    d.item = unread();
    return d;
  }
  item.kind = NoteItem::Kind::Numbers;
  item.name = canonicalForm(name);
  d.firstSuffix = first->suffix;
  d.bareNumbers = name.empty() && item.chome.empty() && first->suffix == Suffix::None;
  return d;
}

// A floor note: "N階" or "地階・階層不明".
std::optional<NoteItem> floorItem(QStringView body) {
  NoteItem item;
  if (body == u"地階・階層不明") {
    item.kind = NoteItem::Kind::LowOrNone;
    return item;
  }
  if (body.size() >= 2 && body.endsWith(u'階')) {
    std::uint32_t floor = 0;
    for (QChar c : body.chopped(1)) {
      const char16_t u = c.unicode();
      int d = -1;
      if (u >= u'０' && u <= u'９') d = u - u'０';
      if (u >= u'0' && u <= u'9') d = u - u'0';
      if (d < 0 || floor > 10000) return std::nullopt;
      floor = floor * 10 + std::uint32_t(d);
    }
    item.kind = NoteItem::Kind::Floor;
    item.floor = floor;
    return item;
  }
  return std::nullopt;
}

}  // namespace

std::u16string directionForm(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'ル') {
      // 上ル 下ル → る; 東入ル 西入ル → 入
      if (!out.empty() && out.back() == u'入') continue;
      out.push_back(u'る');
      continue;
    }
    if (c == u'る' && !out.empty() && out.back() == u'入') continue;
    out.push_back(c);
  }
  return out;
}

std::size_t directionWordEnd(std::u16string_view text, std::size_t i) {
  const std::u16string_view two = text.substr(i - 1, 2);
  if (two == u"上る" || two == u"下る" || two == u"上ル" || two == u"下ル") return i + 1;
  if (two == u"東入" || two == u"西入" || two == u"南入" || two == u"北入") {
    const std::size_t end = i + 1;
    return end < text.size() && (text[end] == u'る' || text[end] == u'ル') ? end + 1 : end;
  }
  return 0;
}

bool holdsDirection(std::u16string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (directionWordEnd(text, i)) return true;
  }
  return false;
}

TownNote parseTownNote(QStringView note) {
  TownNote parsed;
  if (note.isEmpty()) return parsed;
  if (note == u"（次のビルを除く）") {
    parsed.exceptBuildings = true;
    return parsed;
  }
  // A tower's name before the floor, （高層棟）（３階）: every floor of the town is in that tower.
  QStringView rest = note;
  for (const char16_t* tower : {u"（高層棟）", u"（低層棟）"}) {
    if (rest.startsWith(QStringView(tower)) && rest.size() > 5) rest = rest.mid(5);
  }
  if (!rest.startsWith(u'（') || !rest.endsWith(u'）') || rest.size() < 3) {
    parsed.items.push_back(unread());
    return parsed;
  }
  const QStringView body = rest.mid(1, rest.size() - 2);
  if (body.contains(u'（') || body.contains(u'）') || body.contains(u'「') || body.contains(u'」') ||
      body.contains(u'〔') || body.contains(u"以外") || body.contains(u"除く")) {
    parsed.items.push_back(unread());
    return parsed;
  }
  if (std::optional<NoteItem> floor = floorItem(body)) {
    parsed.items.push_back(*floor);
    return parsed;
  }

  // Middle dots and 及び as list marks, the 、 of the list kept apart from the normaliser's work.
  QString marked = body.toString();
  marked.replace(u"及び"_qs, u"、"_qs);
  marked.replace(u'・', QChar(kDot));
  std::u16string text = normalised(marked);

  std::vector<DraftItem> drafts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u'、', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string_view piece = std::u16string_view(text).substr(start, end - start);
    // A middle dot between words (稲崎平３０２番地・３１５番地 keeps its dot for the numbers).
    std::size_t dot;
    while ((dot = piece.find(kDot)) != std::u16string_view::npos &&
           !(dot + 1 < piece.size() && isDigit(piece[dot + 1]) && dot > 0 &&
             (isDigit(piece[dot - 1]) || isMark(piece[dot - 1])))) {
      drafts.push_back(readItem(piece.substr(0, dot)));
      piece = piece.substr(dot + 1);
    }
    drafts.push_back(readItem(piece));
    start = end + 1;
  }

  // Backwards: numbers with no mark take the mark of the item after them (１、２丁目).
  Suffix next = Suffix::None;
  for (std::size_t k = drafts.size(); k-- > 0;) {
    DraftItem& d = drafts[k];
    if (d.item.kind != NoteItem::Kind::Numbers) continue;
    if (d.bareNumbers && next == Suffix::Chome) {
      bool single = true;
      for (const NumberRange& r : d.item.numbers) single &= r.depth == 1;
      if (single) {
        d.item.chome = std::move(d.item.numbers);
        d.item.numbers.clear();
        d.firstSuffix = Suffix::Chome;
      }
    }
    if (d.firstSuffix != Suffix::None) next = d.firstSuffix;
  }
  // Forwards: numbers alone after a chome with numbers belong to that chome (２丁目６５１、６６２番地),
  // after a sub-area with numbers to that sub-area (新田１７－２、３７番地).
  for (std::size_t k = 1; k < drafts.size(); ++k) {
    NoteItem& item = drafts[k].item;
    const NoteItem& before = drafts[k - 1].item;
    if (item.kind != NoteItem::Kind::Numbers || !item.name.empty() || item.asksChome()) continue;
    if (before.kind != NoteItem::Kind::Numbers || before.numbers.empty()) continue;
    if (before.asksChome()) {
      item.chome = before.chome;
      item.anyChome = before.anyChome;
    } else if (!before.name.empty()) {
      item.name = before.name;
    }
  }
  // A single number after a number with sub-numbers, and below it, may be one more sub-number
  // (１０番地の２、５ is 10-2 and 10-5) or a number of its own: not read.
  for (std::size_t k = 1; k < drafts.size(); ++k) {
    NoteItem& item = drafts[k].item;
    const NoteItem& before = drafts[k - 1].item;
    if (item.kind != NoteItem::Kind::Numbers || before.kind != NoteItem::Kind::Numbers || item.numbers.size() != 1 ||
        before.numbers.empty()) {
      continue;
    }
    const NumberRange& mine = item.numbers.front();
    const NumberRange& last = before.numbers.back();
    if (mine.depth == 1 && last.depth >= 2 && mine.lo[0] < last.hi[0]) item = unread();
  }
  for (DraftItem& d : drafts) parsed.items.push_back(std::move(d.item));
  return parsed;
}

}  // namespace telmaro::address
