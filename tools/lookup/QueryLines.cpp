// Lines of the input split, decoded and bounded.
#include "lookup/QueryLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace telmaro::lookup {
namespace {

// The bytes of kMaxQueryChars characters at most: a longer line is too long whatever it holds.
constexpr std::size_t kMaxQueryBytes = 4 * std::size_t(kMaxQueryChars);

// A few bytes beyond the limit, for a byte-order mark before the line.
constexpr std::size_t kKeptBytes = kMaxQueryBytes + 3;

constexpr char kBom[] = "\xEF\xBB\xBF";

// The position in text after its first n code points, or -1 when text holds no more than n.
qsizetype afterCodePoints(const QString& text, qsizetype n) {
  qsizetype i = 0;
  for (qsizetype count = 0; i < text.size(); ++count) {
    if (count == n) return i;
    i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
  }
  return -1;
}

// The first CR or LF of [from, from + size), or nullptr.
const char* lineBreak(const char* from, std::size_t size) {
  const char* lf = static_cast<const char*>(std::memchr(from, '\n', size));
  const char* cr = static_cast<const char*>(std::memchr(from, '\r', lf ? std::size_t(lf - from) : size));
  return cr ? cr : lf;
}

}  // namespace

Query queryOf(QByteArrayView bytes, bool cut) {
  Query query{QString::fromUtf8(bytes), cut};
  // Fewer UTF-16 units than the limit cannot be more characters than it.
  if (query.text.size() > kMaxQueryChars) {
    if (const qsizetype at = afterCodePoints(query.text, kMaxQueryChars); at >= 0) {
      query.text.truncate(at);
      query.tooLong = true;
    }
  } else if (cut) {
    query.text.truncate(std::max<qsizetype>(0, afterCodePoints(query.text, kMaxQueryChars)));
  }
  return query;
}

QueryLines::QueryLines(Read read, std::size_t bufferSize) : read_(std::move(read)), buffer_(std::max<std::size_t>(bufferSize, 16)) {}

bool QueryLines::refill() {
  pos_ = end_ = 0;
  if (ended_) return false;
  long got;
  do {
    got = read_(buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    ended_ = true;
    if (got < 0) error_ = errno != 0 ? errno : EIO;
    return false;
  }
  end_ = std::size_t(got);
  return true;
}

std::optional<Query> QueryLines::next() {
  std::string kept;           // the line's beginning, when it spans reads
  std::size_t total = 0;      // the line's bytes so far
  bool spans = false;
  for (;;) {
    if (pos_ == end_ && !refill()) {
      if (!spans) return std::nullopt;
      break;  // the last line, without a line end
    }
    if (afterCr_) {
      // The CR that ended the line before was the last byte of its read: an LF now is its pair.
      afterCr_ = false;
      if (buffer_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    const char* from = buffer_.data() + pos_;
    const char* brk = lineBreak(from, end_ - pos_);
    const std::size_t len = brk ? std::size_t(brk - from) : end_ - pos_;
    pos_ += len;
    if (brk) {
      ++pos_;
      if (*brk == '\r') {
        if (pos_ < end_) {
          pos_ += buffer_[pos_] == '\n' ? 1 : 0;
        } else {
          afterCr_ = true;  // not waited for: a line given with a lone CR is answered at once
        }
      }
    }
    if (brk && !spans) {
      // The whole line is in the buffer: read it from there.
      std::size_t n = len;
      if (QByteArrayView(from, qsizetype(n)).startsWith(QByteArrayView(kBom))) {
        from += 3;
        n -= 3;
      }
      return queryOf(QByteArrayView(from, qsizetype(std::min(n, kMaxQueryBytes))), n > kMaxQueryBytes);
    }
    spans = true;
    if (len > 0 && kept.size() < kKeptBytes) kept.append(from, std::min(len, kKeptBytes - kept.size()));
    total += len;
    if (brk) break;
  }
  std::size_t skip = 0;
  if (kept.starts_with(kBom)) {
    skip = 3;
    total -= 3;
  }
  kept.resize(std::min(kept.size(), skip + kMaxQueryBytes));
  return queryOf(QByteArrayView(kept).sliced(qsizetype(skip)), total > kMaxQueryBytes);
}

}  // namespace telmaro::lookup
