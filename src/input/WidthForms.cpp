// ICU transliterators for the two width forms, made once per thread on first use.
#include "input/WidthForms.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace telmaro {
namespace {

std::unique_ptr<icu::Transliterator> makeTransliterator(const char* id) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(
      icu::Transliterator::createInstance(icu::UnicodeString(id, -1, US_INV), UTRANS_FORWARD, status));
  if (U_FAILURE(status)) return nullptr;
  return t;
}

QString transliterate(const icu::Transliterator* t, QStringView text) {
  if (!t) return text.toString();
  icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
  t->transliterate(u);
  return QString(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
}

// NFC first, so that a kana followed by a combining voicing mark becomes one voiced kana and
// then the kana and its half-width mark.
const icu::Transliterator* toHalfWidth() {
  thread_local const auto t = makeTransliterator("NFC; Hiragana-Katakana; Fullwidth-Halfwidth");
  return t.get();
}

const icu::Transliterator* toFullWidth() {
  thread_local const auto t = makeTransliterator("Halfwidth-Fullwidth");
  return t.get();
}

// NFC last, so that a kana and the combining voicing mark the half-width mark becomes are one.
const icu::Transliterator* toKatakana() {
  thread_local const auto t = makeTransliterator("Halfwidth-Fullwidth; NFC");
  return t.get();
}

// Only the katakana letters (ァ to ヶ) and their iteration marks go to Katakana-Hiragana, which
// would also spell the long vowel mark ー as a vowel and write full-width letters and digits in
// half width.
const icu::Transliterator* toHiragana() {
  thread_local const auto t =
      makeTransliterator("Halfwidth-Fullwidth; NFC; [\\u30A1-\\u30F6\\u30FD\\u30FE] Katakana-Hiragana; NFC");
  return t.get();
}

// What the transliterators leave that the database's kana still writes otherwise: the small
// ke and ka of both scripts, and the spacing voicing marks.
char16_t kanaLeftOver(char16_t c) {
  switch (c) {
    case u'ヶ': case u'ゖ': return u'ｹ';
    case u'ヵ': case u'ゕ': return u'ｶ';
    case u'゛': return u'ﾞ';
    case u'゜': return u'ﾟ';
    default: return c;
  }
}

}  // namespace

QString halfWidthForm(QStringView text) {
  QString half = transliterate(toHalfWidth(), text);
  for (QChar& c : half) c = QChar(kanaLeftOver(c.unicode()));
  return half;
}

QString fullWidthForm(QStringView text) { return transliterate(toFullWidth(), text); }

QString katakanaForm(QStringView text) { return transliterate(toKatakana(), text); }

QString hiraganaForm(QStringView text) { return transliterate(toHiragana(), text); }

}  // namespace telmaro
