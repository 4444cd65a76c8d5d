// Reading a postal code from its written forms.
#include "input/PostalCodeForm.h"

namespace telmaro {
namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\u3000' || c == u'\t'; }

bool isHyphenLike(char16_t c) {
  switch (c) {
    case u'-': case u'\uFF0D': case u'\u2010': case u'\u2011': case u'\u2012':
    case u'\u2013': case u'\u2212': case u'\u30FC': case u'\uFF70':
      return true;
    default:
      return false;
  }
}

// The ASCII digit for c in either width, or 0.
char16_t asciiDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c;
  if (c >= u'０' && c <= u'９') return char16_t(u'0' + (c - u'０'));
  return 0;
}

}  // namespace

std::optional<QString> postalCodeForm(QStringView text) {
  // Written in place: the form is never longer than the text.
  QString ascii(text.size(), Qt::Uninitialized);
  QChar* out = ascii.data();
  qsizetype n = 0;
  bool digitSeen = false;
  bool markSeen = false;
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (isBlank(c)) continue;
    if (c == u'〒') {
      if (markSeen || n > 0) return std::nullopt;
      markSeen = true;
    } else if (const char16_t d = asciiDigit(c)) {
      out[n++] = QChar(d);
      digitSeen = true;
    } else if (isHyphenLike(c)) {
      out[n++] = QChar(u'-');
    } else {
      return std::nullopt;
    }
  }
  if (!digitSeen) return std::nullopt;
  ascii.truncate(n);
  return ascii;
}

}  // namespace telmaro
