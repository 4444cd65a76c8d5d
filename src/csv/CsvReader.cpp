// The record scanner, the encoding's decision and the cells' decoding.
#include "csv/CsvReader.h"

#include "csv/TextCodec.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace telmaro {
namespace {

constexpr qsizetype kChunk = 64 * 1024;
constexpr qsizetype kSniffBytes = 1024 * 1024;
// A NUL byte this early means a binary file, as version-control tools decide it.
constexpr qsizetype kBinaryWindow = 8 * 1024;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool hasHighByte(const char* p, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return true;
  return false;
}

std::string_view view(const QByteArray& bytes, qsizetype from, qsizetype to) {
  return std::string_view(bytes.constData() + from, std::size_t(to - from));
}

// Where the last line of bytes begins (after its last line break).
qsizetype lastLineStart(const QByteArray& bytes) {
  return std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r')) + 1;
}

// Votes of the lines with non-ASCII bytes in text: valid UTF-8 or not. A last line cut short
// by the end of the window (complete false) does not vote.
void voteLines(std::string_view text, bool complete, int& utf8, int& other) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      if (!complete) return;
      end = text.size();
    }
    const std::string_view line = text.substr(start, end - start);
    if (hasHighByte(line.data(), qsizetype(line.size()))) (codec::isValidUtf8(line) ? utf8 : other) += 1;
    start = end + 1;
  }
}

}  // namespace

CsvReader::CsvReader(QIODevice& input, const CsvOptions& options)
    : input_(&input), separator_(options.separator) {
  if (options.encoding) {
    encoding_ = *options.encoding;
    settled_ = true;
  }
  sniff();
}

CsvReader::CsvReader(QByteArrayView records, char separator, TextEncoding encoding)
    : input_(nullptr), separator_(separator), encoding_(encoding), settled_(true), eof_(true),
      buffer_(QByteArray::fromRawData(records.data(), records.size())) {}

CsvReader::~CsvReader() = default;

bool CsvReader::fill() {
  if (eof_) return false;
  const qsizetype had = buffer_.size();
  buffer_.resize(had + kChunk);
  const qint64 got = input_->read(buffer_.data() + had, kChunk);
  if (got <= 0) {
    buffer_.resize(had);
    eof_ = true;
    if (got < 0) readError_ = true;
    return false;
  }
  buffer_.resize(had + qsizetype(got));
  return true;
}

void CsvReader::sniff() {
  while (buffer_.size() < kSniffBytes && fill()) {
  }
  if ((!settled_ || encoding_ == TextEncoding::Utf8) && buffer_.startsWith(QByteArrayView(kBom.data(), 3))) {
    bom_ = true;
    pos_ = 3;
    encoding_ = TextEncoding::Utf8;
    settled_ = true;
  }
  const qsizetype window = std::min(buffer_.size() - pos_, kBinaryWindow);
  utf16_ = buffer_.startsWith("\xFF\xFE") || buffer_.startsWith("\xFE\xFF");
  if (utf16_ || std::memchr(buffer_.constData() + pos_, 0, std::size_t(window)) != nullptr) {
    notText_ = true;
    return;
  }
  if (settled_) return;

  int utf8 = 0, other = 0;
  voteLines(view(buffer_, pos_, buffer_.size()), eof_, utf8, other);
  if (utf8 + other == 0 && !eof_ && !input_->isSequential()) {
    // All ASCII so far: read on to the first line with other bytes, then come back. The
    // window's unfinished last line goes first, so that it is judged whole.
    const qint64 back = input_->pos();
    QByteArray ahead = buffer_.mid(std::max(pos_, lastLineStart(buffer_)));
    while (true) {
      const qsizetype had = ahead.size();
      ahead.resize(had + kChunk);
      const qint64 got = input_->read(ahead.data() + had, kChunk);
      ahead.resize(had + qsizetype(std::max<qint64>(got, 0)));
      const bool end = got <= 0;
      voteLines(view(ahead, 0, ahead.size()), end, utf8, other);
      if (utf8 + other > 0 || end) break;
      // Only the unfinished last line is kept; it is ASCII so far, so any cut of it will do.
      const qsizetype cut = lastLineStart(ahead);
      ahead.remove(0, cut > 0 || ahead.size() < kSniffBytes ? cut : ahead.size());
    }
    input_->seek(back);
  }
  if (utf8 + other > 0) {
    encoding_ = utf8 > other ? TextEncoding::Utf8 : TextEncoding::Cp932;
    settled_ = true;
  } else if (eof_ || !input_->isSequential()) {
    settled_ = true;  // nothing but ASCII: UTF-8 serves
  }
}

void CsvReader::countLines(qsizetype from, qsizetype to) {
  const char* data = buffer_.constData();
  for (qsizetype k = from; k < to; ++k) {
    const char c = data[k];
    if (c == '\n') {
      if (!afterCr_) ++line_;
      afterCr_ = false;
    } else {
      if (c == '\r') ++line_;
      afterCr_ = c == '\r';
    }
  }
}

void CsvReader::settleOn(const QByteArray& bytes) {
  if (settled_ || !hasHighByte(bytes.constData(), bytes.size())) return;
  encoding_ = codec::isValidUtf8(view(bytes, 0, bytes.size())) ? TextEncoding::Utf8 : TextEncoding::Cp932;
  settled_ = true;
}

CsvReader::Scan CsvReader::scanRecord(qsizetype& end, qsizetype& next, QByteArray& lineEnding) {
  cellSpans_.clear();
  tooLongCell_ = 0;
  recordTooLong_ = false;
  bool skipping = false;
  qsizetype i = pos_;
  qsizetype cellStart = i;
  bool quoted = false;
  enum class State { CellStart, Bare, Quoted } state = State::CellStart;

  // Makes buffer_[at] readable; false at the end of the input. A record past kMaxRecordBytes
  // is skipped: what has been scanned of it is dropped first, so that memory stays flat. A
  // record faulty otherwise (a cell too long, too many cells) is held whole, so that it can be
  // written back as it was.
  auto need = [&](qsizetype at) {
    while (at >= buffer_.size()) {
      if (tooLongCell_ == 0 && !recordTooLong_ && i - cellStart > kMaxCellBytes) tooLongCell_ = int(cellSpans_.size()) + 1;
      if (!skipping && i - pos_ > kMaxRecordBytes) {
        skipping = true;
        if (tooLongCell_ == 0) recordTooLong_ = true;
      }
      if (skipping && i > pos_) {
        const qsizetype dropped = i - pos_;
        countLines(pos_, i);
        buffer_.remove(pos_, dropped);
        dropped_ += dropped;
        i -= dropped;
        at -= dropped;
        cellStart = std::max(pos_, cellStart - dropped);
      }
      if (!fill()) return false;
    }
    return true;
  };
  // Once the record is faulty its cells no longer matter: none is kept.
  auto endCell = [&]() {
    if (skipping || tooLongCell_ > 0 || recordTooLong_) return;
    if (i - cellStart > kMaxCellBytes) {
      tooLongCell_ = int(cellSpans_.size()) + 1;
      return;
    }
    if (int(cellSpans_.size()) >= kMaxCells) {
      recordTooLong_ = true;
      return;
    }
    cellSpans_.push_back({cellStart - pos_, i - pos_, quoted});
  };
  // Ends the record at i (a line break, or the end of the input) and reads its line ending.
  auto endRecord = [&]() {
    endCell();
    lineEnding.clear();
    if (need(i)) {
      if (buffer_[i] == '\n') {
        lineEnding = "\n";
      } else if (need(i + 1) && buffer_[i + 1] == '\n') {
        lineEnding = "\r\n";
      } else {
        lineEnding = "\r";
      }
    }
    end = i;
    next = i + lineEnding.size();
    return skipping || tooLongCell_ > 0 || recordTooLong_ ? Scan::TooLong : Scan::Record;
  };

  while (true) {
    switch (state) {
      case State::CellStart:
        if (!need(i)) {
          if (i == pos_) return Scan::End;
          cellStart = i;
          quoted = false;
          return endRecord();  // the input ends after a separator: an empty last cell
        }
        cellStart = i;
        quoted = buffer_[i] == '"';
        if (quoted) ++i;
        state = quoted ? State::Quoted : State::Bare;
        break;
      case State::Bare: {
        // Up to the next separator or line break; quotes here are text.
        const char* data = buffer_.constData();
        const qsizetype size = buffer_.size();
        while (i < size) {
          const char c = data[i];
          if (c == separator_ || c == '\n' || c == '\r') break;
          ++i;
        }
        if (i == size) {
          if (!need(i)) return endRecord();
          break;
        }
        if (buffer_[i] != separator_) return endRecord();
        endCell();
        ++i;
        state = State::CellStart;
        break;
      }
      case State::Quoted: {
        const char* data = buffer_.constData();
        const void* quote = std::memchr(data + i, '"', std::size_t(buffer_.size() - i));
        if (quote == nullptr) {
          i = buffer_.size();
          if (!need(i)) {
            end = i;
            return Scan::Unterminated;
          }
          break;
        }
        i = static_cast<const char*>(quote) - data + 1;
        if (need(i) && buffer_[i] == '"') {
          ++i;  // a doubled quote stands for one
          break;
        }
        // Closed. What follows up to the separator is taken as written, as spreadsheets do.
        state = State::Bare;
        break;
      }
    }
  }
}

bool CsvReader::next(CsvRecord& record) {
  // What has been read is let go of, but for an input held in memory, which stays whole.
  if (input_ && pos_ >= kChunk) {
    buffer_.remove(0, pos_);
    base_ += pos_;
    pos_ = 0;
  }
  if (notText_) {
    if (number_ > 0) return false;
    record = CsvRecord();
    record.number = ++number_;
    record.line = 1;
    record.fault = CsvFault::NotText;
    record.notText = utf16_ ? NotTextCause::Utf16 : NotTextCause::NulByte;
    record.wholeInput = true;
    return true;
  }

  qsizetype end = 0, next = 0;
  QByteArray lineEnding;
  dropped_ = 0;
  const Scan scan = scanRecord(end, next, lineEnding);
  if (scan == Scan::End) return false;

  record.number = ++number_;
  record.line = line_;
  record.offset = base_ + pos_;
  record.fault = CsvFault::None;
  record.faultDetail = 0;
  record.wholeInput = false;
  record.cells.clear();

  // Moves on to next, where the record ends: its lines counted, its size taking in what was
  // dropped of it, which stood before the next record.
  const auto passRecord = [&] {
    countLines(pos_, next);
    record.size = next - pos_ + dropped_;
    base_ += dropped_;
    pos_ = next;
  };

  if (scan == Scan::Unterminated) {
    // The record ends at its first line break; the lines after it are read again. One whose
    // bytes were dropped ends where the input does.
    const bool skipped = dropped_ > 0;
    qsizetype at = pos_;
    while (at < end && buffer_[at] != '\n' && buffer_[at] != '\r') ++at;
    if (skipped || at == end) {
      next = end;
      record.lineEnding.clear();
    } else {
      next = at + (buffer_[at] == '\r' && at + 1 < end && buffer_[at + 1] == '\n' ? 2 : 1);
      record.lineEnding = buffer_.mid(at, next - at);
    }
    record.bytes = skipped ? QByteArray() : buffer_.mid(pos_, at - pos_);
    record.fault = CsvFault::UnterminatedQuote;
    passRecord();
    return true;
  }

  record.lineEnding = lineEnding;
  if (scan == Scan::TooLong) {
    if (dropped_ > 0) {
      record.bytes.clear();
    } else {
      record.bytes = buffer_.mid(pos_, end - pos_);
    }
    record.fault = tooLongCell_ > 0 ? CsvFault::CellTooLong : CsvFault::RecordTooLong;
    record.faultDetail = tooLongCell_;
    passRecord();
    return true;
  }

  record.bytes.resize(end - pos_);
  std::memcpy(record.bytes.data(), buffer_.constData() + pos_, std::size_t(end - pos_));
  passRecord();
  decodeCells(record);
  return true;
}

void CsvReader::decodeCells(CsvRecord& record) {
  const QByteArray& bytes = record.bytes;
  if (bytes.isEmpty()) return;  // blank: no cells, never ragged
  auto notText = [&](int cell, NotTextCause cause) {
    record.cells.clear();
    record.notText = cause;
    record.fault = CsvFault::NotText;
    record.faultDetail = cell;
  };
  // The cell that holds offset at, from 1.
  auto cellAt = [&](qsizetype at) {
    std::size_t k = 0;
    while (k + 1 < cellSpans_.size() && cellSpans_[k].end < at) ++k;
    return int(k) + 1;
  };
  if (const void* nul = std::memchr(bytes.constData(), 0, std::size_t(bytes.size()))) {
    notText(cellAt(static_cast<const char*>(nul) - bytes.constData()), NotTextCause::NulByte);
    return;
  }
  settleOn(bytes);
  const bool utf8 = encoding_ == TextEncoding::Utf8;
  if (utf8 && !codec::isValidUtf8(view(bytes, 0, bytes.size()))) {
    for (std::size_t k = 0; k < cellSpans_.size(); ++k) {
      if (!codec::isValidUtf8(view(bytes, cellSpans_[k].start, cellSpans_[k].end))) {
        notText(int(k) + 1, NotTextCause::InvalidBytes);
        return;
      }
    }
  }

  record.cells.reserve(cellSpans_.size());
  for (std::size_t k = 0; k < cellSpans_.size(); ++k) {
    const Cell& cell = cellSpans_[k];
    std::string_view raw = view(bytes, cell.start, cell.end);
    if (cell.quoted) {
      // Between the quotes, a doubled quote is one; after the closing quote, text as written.
      scratch_.clear();
      std::size_t j = 1;
      while (j < raw.size()) {
        if (raw[j] == '"') {
          if (j + 1 < raw.size() && raw[j + 1] == '"') {
            scratch_ += '"';
            j += 2;
            continue;
          }
          scratch_.append(raw.data() + j + 1, qsizetype(raw.size() - j - 1));
          break;
        }
        scratch_ += raw[j++];
      }
      raw = std::string_view(scratch_.constData(), std::size_t(scratch_.size()));
    }
    if (utf8) {
      record.cells.push_back(codec::utf8Text(raw));
      continue;
    }
    if (!hasHighByte(raw.data(), qsizetype(raw.size()))) {
      record.cells.push_back(QString::fromLatin1(raw.data(), qsizetype(raw.size())));
      continue;
    }
    size_t bad = 0;
    const std::optional<std::string> text = codec::decodeCp932(raw, bad);
    if (!text) {
      notText(int(k) + 1, NotTextCause::InvalidBytes);
      return;
    }
    record.cells.push_back(codec::utf8Text(*text));
  }

  if (firstCells_ < 0) {
    firstCells_ = int(record.cells.size());
  } else if (int(record.cells.size()) != firstCells_) {
    record.fault = CsvFault::Ragged;
    record.faultDetail = firstCells_;
  }
}

}  // namespace telmaro
