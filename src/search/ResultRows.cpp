// Compact result rows: cells packed eight bytes each, texts in the load's arena, shown texts
// made on demand.
#include "search/ResultRows.h"

#include "search/RowLoader.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

namespace telmaro {

struct ResultRows::Packed {
  std::uint32_t value;
  std::uint32_t sizeKind;  // size in the low 29 bits, Kind in the top 3
};


namespace {

constexpr std::size_t kRowBytes = kResultColumns * 8;  // eight bytes a packed cell
constexpr std::size_t kRowsPerBlock = BlockArena::kBlockBytes / kRowBytes;
constexpr std::size_t kRowsInFirstBlock = BlockArena::kFirstBlockBytes / kRowBytes;
constexpr std::uint32_t kSizeMask = (1u << 29) - 1;

// The decimal digits of n, at least width of them (zeros in front), a minus sign before them,
// right-aligned with blanks in at least fieldWidth characters. Written into out (32 bytes);
// returns the length.
int decimal(qint64 n, int width, int fieldWidth, char* out) {
  char digits[24];
  int len = 0;
  quint64 magnitude = n < 0 ? 0 - quint64(n) : quint64(n);
  do {
    digits[len++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  while (len < width) digits[len++] = '0';
  if (n < 0) digits[len++] = '-';
  const int total = std::max(len, fieldWidth);
  int at = 0;
  for (; at < total - len; ++at) out[at] = ' ';
  for (int i = len; i-- > 0;) out[at++] = digits[i];
  return total;
}

QString latin1(const char* text, int size) { return QString::fromLatin1(text, size); }

bool isAscii(QByteArrayView bytes) {
  for (char b : bytes) {
    if (static_cast<unsigned char>(b) >= 0x80) return false;
  }
  return true;
}

// The first three characters, "-", the last four.
QString zipText(QByteArrayView bytes) {
  if (!isAscii(bytes)) {
    const QString zip = QString::fromUtf8(bytes);
    return zip.left(3) + u'-' + zip.right(4);
  }
  char out[8];
  const qsizetype head = std::min<qsizetype>(3, bytes.size());
  const qsizetype tail = std::min<qsizetype>(4, bytes.size());
  std::memcpy(out, bytes.data(), std::size_t(head));
  out[head] = '-';
  std::memcpy(out + head + 1, bytes.data() + bytes.size() - tail, std::size_t(tail));
  return latin1(out, int(head + 1 + tail));
}

// Cuts utf8 to at most max bytes, at the start of a character.
QByteArrayView cutAtCharacter(QByteArrayView utf8, std::size_t max) {
  if (std::size_t(utf8.size()) <= max) return utf8;
  std::size_t end = max;
  for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(utf8[qsizetype(end)]) & 0xC0) == 0x80; ++back) {
    --end;
  }
  return utf8.first(qsizetype(end));
}

// text cut to maxChars code units, a surrogate pair kept whole or left out.
QString leftChars(QString text, qsizetype maxChars) {
  if (text.size() <= maxChars) return text;
  qsizetype n = std::max<qsizetype>(maxChars, 0);
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  text.truncate(n);
  return text;
}

}  // namespace

QString cityCodeText(const QString& value) {
  bool ok = false;
  qlonglong n = value.toLongLong(&ok);
  if (!ok) {
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 9e15) return value;
    n = std::llround(d);
  }
  char out[32];
  return latin1(out, decimal(n, 5, 0, out));
}

bool isValidUtf8(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    const unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      continue;
    }
    // Kana and most kanji: three bytes led by E1..EC or EE..EF, no range limits beyond the
    // continuation bytes.
    if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
        (p[2] & 0xC0) == 0x80) {
      p += 3;
      continue;
    }
    int follow;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      follow = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      follow = 2;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      follow = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - p <= follow) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i <= follow; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
    }
    p += follow + 1;
  }
  return true;
}

// ---- ResultRows -----------------------------------------------------------------------------

ResultRows::ResultRows(ResultRows&& other) noexcept
    : text_(std::move(other.text_)), cells_(std::move(other.cells_)), count_(std::exchange(other.count_, 0)) {}

ResultRows& ResultRows::operator=(ResultRows&& other) noexcept {
  if (this != &other) {
    text_ = std::move(other.text_);
    cells_ = std::move(other.cells_);
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

ResultRows ResultRows::of(const std::vector<ResultRow>& rows) {
  Builder builder;
  for (const ResultRow& r : rows) {
    builder.setShown(0, r.text);
    for (int k = 1; k < kResultColumns; ++k) builder.setShown(k, r.sub[std::size_t(k)]);
    builder.commit();
  }
  return builder.finish();
}

ResultRows::Cell ResultRows::cell(std::size_t row, int column) const {
  static_assert(sizeof(Packed) == 8);
  assert(row < count_ && column >= 0 && column < kResultColumns);
  // Rows stand back to back, a block holding as many whole rows as fit.
  std::size_t offset = row * kRowBytes;
  if (row >= kRowsInFirstBlock) {
    const std::size_t later = row - kRowsInFirstBlock;
    offset = (1 + later / kRowsPerBlock) * BlockArena::kBlockBytes + (later % kRowsPerBlock) * kRowBytes;
  }
  Packed p;
  std::memcpy(&p, cells_.at(std::uint32_t(offset)) + column * sizeof(Packed), sizeof p);
  return Cell{p.value, p.sizeKind & kSizeMask, Kind(p.sizeKind >> 29)};
}

qint64 ResultRows::integer(const Cell& c) const {
  if (c.size == 0) return qint64(std::int32_t(c.value));
  qint64 n;
  std::memcpy(&n, text_.at(c.value), sizeof n);
  return n;
}

QString ResultRows::text(std::size_t row, int column) const {
  if (column < 0 || column >= kResultColumns || row >= count_) return {};
  const Cell c = cell(row, column);
  switch (c.kind) {
    case Kind::Empty:
      return {};
    case Kind::Blank:
      return QStringLiteral(" ");
    case Kind::Shown:
      return QString::fromUtf8(bytes(c));
    case Kind::Integer: {
      char out[32];
      const qint64 n = integer(c);
      if (column == 0) return latin1(out, decimal(n, 1, 7, out));
      if (column == 6) return latin1(out, decimal(n, 5, 0, out));
      const int len = decimal(n, 1, 0, out);
      if (column == 1) return zipText(QByteArrayView(out, len));
      return latin1(out, len);
    }
    case Kind::Value:
      if (column == 0) return QString::fromUtf8(bytes(c)).rightJustified(7, u' ');
      if (column == 1) return zipText(bytes(c));
      if (column == 6) return cityCodeText(QString::fromUtf8(bytes(c)));
      return QString::fromUtf8(bytes(c));
  }
  return {};
}

QString ResultRows::text(std::size_t row, int column, qsizetype maxChars) const {
  if (column < 0 || column >= kResultColumns || row >= count_) return {};
  const Cell c = cell(row, column);
  const bool plain = c.kind == Kind::Shown || (c.kind == Kind::Value && column != 0 && column != 1 && column != 6);
  if (!plain) return leftChars(text(row, column), maxChars);
  // A code unit comes from at most three bytes.
  const QByteArrayView head = cutAtCharacter(bytes(c), std::size_t(std::max<qsizetype>(maxChars, 0)) * 3);
  return leftChars(QString::fromUtf8(head), maxChars);
}

ResultRow ResultRows::row(std::size_t row) const {
  ResultRow r;
  r.text = text(row, 0);
  for (int k = 1; k < kResultColumns; ++k) r.sub[std::size_t(k)] = text(row, k);
  return r;
}

ResultRows::KeyText ResultRows::keyText(std::size_t row, int column, std::string& scratch) const {
  const auto inScratch = [&](const char* data, std::size_t size) {
    KeyText key{nullptr, std::uint32_t(scratch.size()), std::uint32_t(size)};
    scratch.append(data, size);
    return key;
  };
  if (column < 0 || column >= kResultColumns || row >= count_) return {};
  const Cell c = cell(row, column);
  char out[32];
  switch (c.kind) {
    case Kind::Empty:
      return {};
    case Kind::Blank:
      return inScratch(" ", 1);
    case Kind::Shown:
      if (isValidUtf8(bytes(c))) return KeyText{c.size ? text_.at(c.value) : nullptr, 0, c.size};
      break;
    case Kind::Integer: {
      const qint64 n = integer(c);
      if (column == 0) return inScratch(out, std::size_t(decimal(n, 1, 7, out)));
      if (column == 6) return inScratch(out, std::size_t(decimal(n, 5, 0, out)));
      if (column != 1) return inScratch(out, std::size_t(decimal(n, 1, 0, out)));
      break;
    }
    case Kind::Value:
      if (column != 0 && column != 1 && column != 6) {
        if (isValidUtf8(bytes(c))) return KeyText{c.size ? text_.at(c.value) : nullptr, 0, c.size};
        break;
      }
      if (column == 1 && isAscii(bytes(c))) {
        const QByteArrayView zip = bytes(c);
        const qsizetype head = std::min<qsizetype>(3, zip.size());
        const qsizetype tail = std::min<qsizetype>(4, zip.size());
        KeyText key = inScratch(zip.data(), std::size_t(head));
        scratch.push_back('-');
        scratch.append(zip.data() + zip.size() - tail, std::size_t(tail));
        key.size = std::uint32_t(head + 1 + tail);
        return key;
      }
      break;
  }
  const QByteArray shown = text(row, column).toUtf8();
  return inScratch(shown.constData(), std::size_t(shown.size()));
}

void ResultRows::release() {
  text_.release();
  cells_.release();
  count_ = 0;
}

// ---- Builder --------------------------------------------------------------------------------

ResultRows::Builder::Builder() = default;

void ResultRows::Builder::store(int column, QByteArrayView utf8, Kind kind) {
  assert(column >= 0 && column < kResultColumns);
  const QByteArrayView v = cutAtCharacter(utf8, kMaxValueBytes);
  const Cell& prev = previous_[column];
  if (prev.kind == kind && prev.size == std::uint32_t(v.size()) &&
      (v.empty() || std::memcmp(rows_.text_.at(prev.value), v.data(), std::size_t(v.size())) == 0)) {
    current_[column] = prev;
    return;
  }
  if (v.empty()) {
    current_[column] = Cell{0, 0, kind};
    return;
  }
  const std::uint32_t at = rows_.text_.allocate(std::size_t(v.size()));
  std::memcpy(rows_.text_.at(at), v.data(), std::size_t(v.size()));
  current_[column] = Cell{at, std::uint32_t(v.size()), kind};
}

void ResultRows::Builder::setText(int column, QByteArrayView utf8) { store(column, utf8, Kind::Value); }

void ResultRows::Builder::setShown(int column, const QString& text) { store(column, text.toUtf8(), Kind::Shown); }

void ResultRows::Builder::setInteger(int column, qint64 value) {
  assert(column >= 0 && column < kResultColumns);
  if (value >= INT32_MIN && value <= INT32_MAX) {
    current_[column] = Cell{std::uint32_t(std::int32_t(value)), 0, Kind::Integer};
    return;
  }
  const std::uint32_t at = rows_.text_.allocate(sizeof value);
  std::memcpy(rows_.text_.at(at), &value, sizeof value);
  current_[column] = Cell{at, 1, Kind::Integer};
}

void ResultRows::Builder::setEmpty(int column) { current_[column] = Cell{}; }

void ResultRows::Builder::setBlank(int column) { current_[column] = Cell{0, 0, Kind::Blank}; }

void ResultRows::Builder::commit() {
  const std::uint32_t at = rows_.cells_.allocate(kRowBytes);
  char* out = rows_.cells_.at(at);
  for (int k = 0; k < kResultColumns; ++k) {
    const Cell& c = current_[k];
    const Packed p{c.value, c.size | (std::uint32_t(c.kind) << 29)};
    std::memcpy(out + k * sizeof(Packed), &p, sizeof p);
    previous_[k] = c;
    current_[k] = Cell{};
  }
  ++rows_.count_;
}

void ResultRows::Builder::discard() {
  for (Cell& c : current_) c = Cell{};
}

ResultRows ResultRows::Builder::finish() {
  for (Cell& c : previous_) c = Cell{};
  discard();
  return std::move(rows_);
}

}  // namespace telmaro
