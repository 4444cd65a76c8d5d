// The rows of one load of the result list, held compactly: each value as the engine handed it
// (UTF-8 text or an integer) in one arena per load, a repeated name stored once. The texts the
// list shows are made only when a cell is painted or read, by the same rules the loader follows.
#pragma once

#include "search/BlockArena.h"
#include "search/ResultRow.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace telmaro {

// Column 0 is the row text (the record id), columns 1 to 10 the sub-items.
inline constexpr int kResultColumns = 11;

class ResultRows {
 public:
  // How a cell's stored value becomes its shown text.
  enum class Kind : std::uint8_t {
    Empty,     // ""
    Blank,     // " "
    Value,     // the engine's text, shown by its column's rule
    Shown,     // a text stored as it is shown
    Integer,   // the engine's integer, shown by its column's rule
  };

  ResultRows() = default;
  ResultRows(ResultRows&& other) noexcept;
  ResultRows& operator=(ResultRows&& other) noexcept;

  // Rows whose texts are stored exactly as given (rows made by hand, not by a load).
  static ResultRows of(const std::vector<ResultRow>& rows);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // The text of row (0-based, in load order) in column (0..10), made by the column's rule:
  //   0  the id right-aligned in seven characters (a longer one whole)
  //   1  the first three characters of the postal code, "-", its last four
  //   6  the municipality code with at least five digits
  //   others the value's text; Null and missing fields as the loader set them (" " or "").
  // Past column 10: "".
  QString text(std::size_t row, int column) const;

  // The same text cut to at most maxChars UTF-16 code units (never inside a surrogate pair),
  // without making the whole text first.
  QString text(std::size_t row, int column, qsizetype maxChars) const;

  // The whole row: the texts the detail fields are made from.
  ResultRow row(std::size_t row) const;

  // The UTF-8 of text(row, column), always valid UTF-8: a view into the rows' own storage when
  // the value is stored as it is shown; otherwise the text is appended to scratch and the view's
  // data is null, its offset into scratch given by offset.
  struct KeyText {
    const char* data = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };
  KeyText keyText(std::size_t row, int column, std::string& scratch) const;

  // The memory the rows hold, mapped blocks included.
  std::size_t memoryBytes() const { return text_.mappedBytes() + cells_.mappedBytes(); }

  // Gives the memory back at once; the rows are empty afterwards.
  void release();

  class Builder;

 private:
  struct Cell {
    std::uint32_t value = 0;  // text offset, or the integer (Kind::Integer, when it fits)
    std::uint32_t size = 0;   // text length in bytes; for Kind::Integer, 1 when the integer is in the arena
    Kind kind = Kind::Empty;
  };
  struct Packed;  // Cell in eight bytes

  Cell cell(std::size_t row, int column) const;
  QByteArrayView bytes(const Cell& c) const {
    return c.size ? QByteArrayView(text_.at(c.value), qsizetype(c.size)) : QByteArrayView();
  }
  qint64 integer(const Cell& c) const;

  BlockArena text_;   // the values' bytes
  BlockArena cells_;  // kResultColumns packed cells per row, rows back to back
  std::size_t count_ = 0;
};

// Building the rows of one load, one row at a time. Every cell of the current row is set, then
// the row is committed. A text that equals the previous row's in the same column (names and codes
// repeat from one record to the next) is stored once.
class ResultRows::Builder {
 public:
  // The longest text kept of one value, in bytes; a longer one is cut at a character's start.
  // Far above any value of the postal data.
  static constexpr std::size_t kMaxValueBytes = 16 * 1024;

  Builder();

  // Sets column of the current row. The bytes are kept as they come; bytes that are not valid
  // UTF-8 show as decoding them shows them (U+FFFD in place of each broken sequence), and sort
  // by that text.
  void setText(int column, QByteArrayView utf8);
  void setInteger(int column, qint64 value);
  void setEmpty(int column);
  void setBlank(int column);
  void setShown(int column, const QString& text);

  // Appends the current row and starts the next one, every cell Empty.
  void commit();
  // Forgets the current row's cells (the next commit will not see them).
  void discard();

  std::size_t size() const { return rows_.count_; }
  std::size_t memoryBytes() const { return rows_.memoryBytes(); }

  // The rows built; the builder is empty afterwards.
  ResultRows finish();

 private:
  void store(int column, QByteArrayView utf8, Kind kind);

  ResultRows rows_;
  Cell current_[kResultColumns];
  Cell previous_[kResultColumns];
};

// Whether bytes are well-formed UTF-8 (no surrogates, no overlong forms, nothing past U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

}  // namespace telmaro
