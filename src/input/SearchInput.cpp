// Reading the search box text in each of its forms before the romaji conversion.
#include "input/SearchInput.h"

#include "input/PostalCodeForm.h"
#include "input/WidthForms.h"

#include <QList>

namespace telmaro {
namespace {

bool isAscii(QStringView text) {
  for (QChar c : text) {
    if (c.unicode() > 0x7F) return false;
  }
  return true;
}

// Blanks of any kind and control characters, which no name holds.
bool isBlankOrControl(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

// Half-width katakana from ｦ to ﾝ and the two voicing marks; not the half-width punctuation.
bool isHalfWidthKana(QChar c) { return c.unicode() >= 0xFF66 && c.unicode() <= 0xFF9F; }

// Whether the conversion pass, having read text, is inside brackets: "[" opens them outside
// brackets, "]" always closes them, and inside them everything else is copied.
bool endsInsideBrackets(QStringView text) {
  bool inside = false;
  for (QChar c : text) {
    if (c == u']') {
      inside = false;
    } else if (!inside && c == u'[') {
      inside = true;
    }
  }
  return inside;
}

// A kana is copied through by the pass and drops the letters pending before it; a single
// pending N would be lost. Typed "shin" and then しんじゅく's rest with the input method on, the
// user means ｼﾝ: an N is put before such a kana, so that NN makes the ﾝ.
QString withNBeforeKana(const RomaTable& table, const QString& half) {
  QString out;
  out.reserve(half.size() + 4);
  for (QChar c : half) {
    if (isHalfWidthKana(c) && !out.isEmpty() && (out.back() == u'n' || out.back() == u'N') &&
        !endsInsideBrackets(out)) {
      const RomaConvResult before = F_RomaConv(table, out);
      if (before.pending && *before.pending == u"N") out.append(u'N');
    }
    out.append(c);
  }
  return out;
}

QString kanjiKeyOf(QStringView text) {
  QString compact;
  compact.reserve(text.size());
  for (QChar c : text) {
    if (!isBlankOrControl(c)) compact.append(c);
  }
  return fullWidthForm(compact);
}

bool isControl(char16_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString withoutControls(QStringView text) {
  QString kept;
  kept.reserve(text.size());
  for (QChar c : text) {
    if (!isControl(c.unicode())) kept.append(c);
  }
  return kept;
}

bool isKanjiKey(QStringView key) {
  for (char32_t u : key.toUcs4()) {
    if (QChar::script(u) == QChar::Script_Han) return true;
  }
  return false;
}

RomaConvResult convertSearchInput(const RomaTable& table, const QString& typed) {
  const QString boxText = withoutControls(typed);
  if (std::optional<QString> postal = postalCodeForm(boxText)) return F_RomaConv(table, *postal);
  if (isAscii(boxText)) return F_RomaConv(table, boxText);
  if (isKanjiKey(boxText)) {
    RomaConvResult kanji;
    kanji.key = kanjiKeyOf(boxText);
    kanji.mode = QStringLiteral("KANA");
    kanji.pending = QString();
    kanji.label = kanji.key;
    return kanji;
  }
  return F_RomaConv(table, withNBeforeKana(table, halfWidthForm(boxText)));
}

QString searchButtonMode(const QString& typed) {
  const QString boxText = withoutControls(typed);
  QString read;
  if (std::optional<QString> postal = postalCodeForm(boxText)) {
    read = *postal;
  } else if (isAscii(boxText)) {
    read = boxText;
  } else if (isKanjiKey(boxText)) {
    return QStringLiteral("KANA");
  } else {
    read = halfWidthForm(boxText);
  }
  return startsAsPostalCode(toUpperAscii(read)) ? QStringLiteral("ZIP") : QStringLiteral("KANA");
}

}  // namespace telmaro
