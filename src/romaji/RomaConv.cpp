// The conversion pass: upper-casing, the postal-code branch and the kana branch with its rules
// for brackets, pass-through characters, vowels, N, Y and the other consonants.
#include "romaji/RomaConv.h"

#include "romaji/NumericText.h"
#include "romaji/RomaTable.h"

namespace telmaro {

namespace {

constexpr char16_t kSmallTsu = u'ｯ';
constexpr char16_t kSyllabicN = u'ﾝ';

bool isAsciiUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }

bool isVowel(char16_t c) {
  return c == u'A' || c == u'I' || c == u'U' || c == u'E' || c == u'O';
}

bool endsWith(const QString& pending, char16_t c) {
  return !pending.isEmpty() && pending.back() == QChar(c);
}

// The code of the syllable closed by vowel: the pending letters followed by the vowel.
// Three or more pending letters give 0, which no entry has.
std::int32_t closingCode(const QString& pending, char16_t vowel) {
  if (pending.size() > 2) return 0;
  char16_t letters[3];
  qsizetype n = 0;
  for (QChar p : pending) letters[n++] = p.unicode();
  letters[n++] = vowel;
  return syllableCode(QStringView(letters, n));
}

}  // namespace

QString toUpperAscii(QStringView text) {
  QString upper(text.size(), Qt::Uninitialized);
  QChar* out = upper.data();
  for (QChar c : text) {
    const char16_t u = c.unicode();
    *out++ = (u >= u'a' && u <= u'z') ? QChar(char16_t(u - (u'a' - u'A'))) : c;
  }
  return upper;
}

bool startsAsPostalCode(QStringView upperText) { return isNumericText(upperText.left(3)); }

RomaConvResult F_RomaConv(const RomaTable& table, const QString& text) {
  RomaConvResult result;
  const QString w = toUpperAscii(text);

  if (w.isEmpty()) {
    result.label = QString();
    return result;
  }

  if (startsAsPostalCode(w)) {
    QString digits = w;
    digits.remove(QLatin1Char('-'));
    if (isNumericText(digits) && digits.size() >= 3) {
      result.key = digits;
      result.mode = QStringLiteral("ZIP");
    }
    result.label = std::move(digits);
    return result;
  }

  // Showing the key sets the label to the key as it then stands. Every append is followed by a
  // show and nothing after the last show changes the key, so the label of a pass that showed
  // anything is its final key; one flag stands for all the shows.
  result.mode = QStringLiteral("KANA");
  QString& key = result.key;
  key.reserve(w.size() * 2);
  QString pending;
  bool inBrackets = false;
  bool shown = false;

  for (QChar qc : w) {
    const char16_t c = qc.unicode();
    if (c == u']') {
      inBrackets = false;
    } else if (inBrackets) {
      key.append(qc);
      shown = true;
    } else if (c == u'[') {
      inBrackets = true;
    } else if (!isAsciiUpper(c)) {
      key.append(qc);
      shown = true;
      pending.clear();
    } else if (isVowel(c)) {
      key.append(F_CharConv(table, closingCode(pending, c)));
      shown = true;
      pending.clear();
    } else if (c == u'N') {
      if (endsWith(pending, u'N')) {
        key.append(QChar(kSyllabicN));
        shown = true;
        pending.clear();
      } else {
        pending.append(qc);
      }
    } else if (c == u'Y') {
      pending.append(qc);
    } else if (endsWith(pending, u'N')) {
      key.append(QChar(kSyllabicN));
      shown = true;
      pending = QString(qc);
    } else if (endsWith(pending, c)) {
      key.append(QChar(kSmallTsu));
      shown = true;
      pending = pending.mid(1) + qc;
    } else {
      pending.append(qc);
    }
  }

  result.pending = std::move(pending);
  if (shown) result.label = key;
  return result;
}

}  // namespace telmaro
