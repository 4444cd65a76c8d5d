// Reading and writing TELMARO.INI. The reader is a small line scanner of its own: it keeps only
// the first few kilobytes of each line, so a file of junk or with a huge line costs a pass over
// the bytes and no more memory than that. The writer writes a complete temporary file beside
// the settings file and renames it into place, so a crash or a full disk never leaves a
// truncated settings file behind.
#include "startup/SettingsFile.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace telmaro {
namespace {

// The reader's buffer held 512 bytes with the terminating NUL, so a value is at most 511 bytes.
constexpr qsizetype kValueBytes = 511;
// Bytes kept of each line: more than any key, "=" and a full-length value need.
constexpr qsizetype kLineKeep = 4096;
constexpr std::size_t kChunkBytes = 64 * 1024;

// The read's default; a key that yields exactly this counts as absent.
constexpr QByteArrayView kAbsent = "@@@";

constexpr std::array<QByteArrayView, 3> kKeys = {"MDBpath", "MDBnme", "TBLnme"};

QByteArrayView trimmedBlanks(QByteArrayView s) {
  while (!s.isEmpty() && (s.front() == ' ' || s.front() == '\t')) s = s.sliced(1);
  while (!s.isEmpty() && (s.back() == ' ' || s.back() == '\t')) s.chop(1);
  return s;
}

// The longest prefix of bytes of at most kValueBytes that does not end inside a UTF-8
// character. Backs off at most three bytes, the most a character can have after its first.
QByteArrayView cutToValueSize(QByteArrayView bytes) {
  if (bytes.size() <= kValueBytes) return bytes;
  qsizetype n = kValueBytes;
  for (int backoff = 0; backoff < 3 && n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80; ++backoff) --n;
  return bytes.first(n);
}

// What a key's lookup returns: the text up to the first NUL, cut to the value size, with the
// absent marker read as "".
QString valueOf(QByteArrayView raw) {
  const qsizetype nul = raw.indexOf('\0');
  if (nul >= 0) raw = raw.first(nul);
  raw = cutToValueSize(raw);
  if (raw == kAbsent) return QString();
  // Decoded as written: QString::fromUtf8 would drop a byte-order mark at the start of a value.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(raw);
}

// Scans the lines of the file for the first section named sectionName and the first line of
// each key in it.
class SectionScanner {
 public:
  explicit SectionScanner(const QString& sectionName) : section_(sectionName) {}

  // Takes one line (without its LF; complete is false when it was longer than kLineKeep and
  // only its start is given). Returns false once nothing later in the file can matter.
  bool take(QByteArrayView line, bool complete) {
    if (first_) {
      first_ = false;
      if (line.startsWith("\xEF\xBB\xBF")) line = line.sliced(3);
    }
    if (complete && line.endsWith('\r')) line.chop(1);
    const QByteArrayView text = trimmedBlanks(line);
    if (text.startsWith('[')) {
      if (inSection_) return false;  // the section has ended
      qsizetype close = text.indexOf(']');
      if (close < 0) close = text.size();
      const QString name = QString::fromUtf8(trimmedBlanks(text.sliced(1, close - 1)));
      inSection_ = name.compare(section_, Qt::CaseInsensitive) == 0;
      found_ = found_ || inSection_;
      return true;
    }
    if (!inSection_) return true;
    const qsizetype eq = text.indexOf('=');
    if (eq < 0) return true;
    const QByteArrayView key = trimmedBlanks(text.first(eq));
    bool all = true;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      if (!values_[i] && key.compare(kKeys[i], Qt::CaseInsensitive) == 0) {
        // The value is taken from the line as given, before the blank trimming of the key.
        values_[i] = valueOf(line.sliced(line.indexOf('=') + 1));
      }
      all = all && values_[i].has_value();
    }
    return !all;
  }

  QString value(std::size_t i) const { return values_[i].value_or(QString()); }
  // Whether the section was found at all.
  bool found() const { return found_; }

 private:
  QString section_;
  bool first_ = true;
  bool inSection_ = false;
  bool found_ = false;
  std::array<std::optional<QString>, kKeys.size()> values_;
};

// Opens path for reading without blocking (a FIFO is refused, not waited on) and only when it
// is an ordinary file. Returns the descriptor, or -1.
int openOrdinaryFile(const QString& path) {
  if (path.isEmpty() || path.contains(QChar(u'\0'))) return -1;
  const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Splits bytes that arrive in pieces into lines for scanner, keeping at most kLineKeep bytes of
// each; the lines do not depend on where the pieces end.
class LineSplitter {
 public:
  explicit LineSplitter(SectionScanner& scanner) : scanner_(scanner) {}

  // Takes the next piece. Returns false once the scanner needs nothing more.
  bool feed(QByteArrayView rest) {
    while (!rest.isEmpty()) {
      const qsizetype lf = rest.indexOf('\n');
      const QByteArrayView piece = lf < 0 ? rest : rest.first(lf);
      const qsizetype room = kLineKeep - line_.size();
      if (piece.size() > room) complete_ = false;
      line_.append(piece.first(std::min(room, piece.size())));
      if (lf < 0) break;
      if (!scanner_.take(line_, complete_)) return false;
      line_.clear();
      complete_ = true;
      rest = rest.sliced(lf + 1);
    }
    return true;
  }

  // Gives the last line, when the bytes did not end with a line break.
  void finish() {
    if (!line_.isEmpty()) scanner_.take(line_, complete_);
  }

 private:
  SectionScanner& scanner_;
  QByteArray line_;
  bool complete_ = true;
};

// Feeds every line of the open file to scanner. Returns false on a read error.
bool scanLines(int fd, SectionScanner& scanner) {
  QByteArray chunk(static_cast<qsizetype>(kChunkBytes), Qt::Uninitialized);
  LineSplitter lines(scanner);
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), kChunkBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    if (!lines.feed(QByteArrayView(chunk.constData(), static_cast<qsizetype>(got)))) return true;
  }
  lines.finish();
  return true;
}

void assignValues(SettingsState& state, const SectionScanner& scanner) {
  state.gMDBpath = scanner.value(0);
  state.gMDBnme = scanner.value(1);
  state.gTBLnme = scanner.value(2);
}

// Writes all of bytes to fd, going on after short writes. False on any failure (a full disk).
bool writeAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<std::size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

// Creates a new file beside target, named target + "." + process id + "." + n + ".tmp", for
// writing. Returns the descriptor and sets temporary to its path, or returns -1.
int createTemporaryBeside(const QByteArray& target, QByteArray& temporary) {
  for (int n = 0; n < 100; ++n) {
    temporary = target + '.' + QByteArray::number(::getpid()) + '.' + QByteArray::number(n) + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Makes the rename of a file in target's directory durable, as far as the file system allows.
void syncDirectoryOf(const QByteArray& target) {
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
  const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool F_ReadINI(SettingsState& state, const QString& path) {
  const int fd = openOrdinaryFile(path);
  if (fd < 0) return true;
  SectionScanner scanner(state.gAppName + QStringLiteral(" Section"));
  const bool read = scanLines(fd, scanner);
  ::close(fd);
  // A file without the section (empty, junk, another program's, in an encoding whose bytes do
  // not spell its name) says nothing of a location: as good as none.
  if (!read || !scanner.found()) return true;
  assignValues(state, scanner);
  return false;
}

bool readSettingsText(SettingsState& state, QByteArrayView bytes, std::size_t piece) {
  SectionScanner scanner(state.gAppName + QStringLiteral(" Section"));
  LineSplitter lines(scanner);
  const qsizetype step = static_cast<qsizetype>(std::max<std::size_t>(piece, 1));
  bool wanted = true;
  for (qsizetype at = 0; wanted && at < bytes.size(); at += step)
    wanted = lines.feed(bytes.sliced(at, std::min(step, bytes.size() - at)));
  if (wanted) lines.finish();
  assignValues(state, scanner);
  return !scanner.found();
}

void F_WriteINI(const SettingsState& state, const QString& path) {
  const QString text = QStringLiteral("[") + state.gAppName + QStringLiteral(" Section]\r\n") +
                       QStringLiteral("MDBpath=") + state.gMDBpath + QStringLiteral("\r\n") +
                       QStringLiteral("MDBnme=") + state.gMDBnme + QStringLiteral("\r\n") +
                       QStringLiteral("TBLnme=") + state.gTBLnme + QStringLiteral("\r\n");
  if (path.isEmpty() || path.contains(QChar(u'\0'))) return;
  // A value with a line break (or a NUL, where the reader stops) would not read back as
  // written, and a file that reads back wrong makes every later start ask again.
  for (const QString* value : {&state.gAppName, &state.gMDBpath, &state.gMDBnme, &state.gTBLnme}) {
    if (value->contains(u'\r') || value->contains(u'\n') || value->contains(QChar(u'\0'))) return;
  }
  const QByteArray target = path.toUtf8();
  QByteArray temporary;
  const int fd = createTemporaryBeside(target, temporary);
  if (fd < 0) return;
  struct stat old {};
  if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  const bool written = writeAll(fd, text.toUtf8()) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(temporary.constData(), target.constData()) != 0) {
    ::unlink(temporary.constData());
    return;
  }
  syncDirectoryOf(target);
}

}  // namespace telmaro
