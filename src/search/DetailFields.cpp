// The detail strings of a result row and the copy highlight.
#include "search/DetailFields.h"

namespace telmaro {

QString wide(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // The full-width forms run parallel to printable ASCII, so one offset serves the range: '-'
    // (0x2D) becomes U+FF0D.
    if (u >= 0x21 && u <= 0x7E) {
      out += QChar(char16_t(u + 0xFEE0));
    } else if (u == 0x20) {
      out += QChar(u'\u3000');
    } else {
      out += c;
    }
  }
  return out;
}

QString clipboardText(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // Tabs and line breaks are dropped too, with no blank in their place, so "a\tb" becomes "ab".
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) continue;
    out.append(c);
  }
  return out;
}

// Exactly one blank counts; an empty string leaves the row an ordinary one.
bool isBusinessRow(const ResultRow& row) { return row.sub[7] == u" "; }

std::array<QString, kDetailFieldCount> detailFieldsOf(const ResultRow& row) {
  const auto& s = row.sub;
  const QString ideographicBlank = QStringLiteral("\u3000");
  // Taking both ends skips the hyphen: "100-0001" gives "100" + "0001".
  const QString digits = s[1].left(3) + s[1].right(4);
  std::array<QString, kDetailFieldCount> f;
  f[0] = digits;
  f[1] = s[1];
  f[2] = wide(digits);
  f[3] = wide(s[1]);
  f[4] = s[2];
  f[5] = s[3] + s[4];
  f[6] = s[3] + ideographicBlank + s[4];
  f[7] = s[6];
  if (!isBusinessRow(row)) {
    f[8] = s[7];
    f[9] = s[8] + s[9];
    f[10] = s[8] + u' ' + s[9];
  } else {
    f[8] = kBusinessMark;
    f[9] = s[5];
    f[10] = s[10];
  }
  f[11] = s[2] + ideographicBlank + s[3] + ideographicBlank + s[4];
  f[12] = s[7] + u' ' + s[8] + u' ' + s[9];
  return f;
}

QString detailFieldName(int index, bool businessRow) {
  // The order must match the indexes filled by detailFieldsOf.
  static const char16_t* const kNames[kDetailFieldCount] = {
      u"郵便番号（半角7桁）",
      u"郵便番号（ハイフン付き半角）",
      u"郵便番号（全角7桁）",
      u"郵便番号（ハイフン付き全角）",
      u"都道府県名（漢字）",
      u"市区町村名と町域名（漢字）",
      u"市区町村名と町域名（漢字、全角空白区切り）",
      u"市町村コード",
      u"都道府県名（半角カナ）",
      u"市区町村名と町域名（半角カナ）",
      u"市区町村名と町域名（半角カナ、空白区切り）",
      u"住所（漢字、全角空白区切り）",
      u"住所（半角カナ、空白区切り）",
  };
  if (index < 0 || index >= kDetailFieldCount) return {};
  if (businessRow) {
    // Only these three positions change meaning in a business row, as in the else branch of
    // detailFieldsOf.
    switch (index) {
      case 8: return QStringLiteral("事業所の印");
      case 9: return QStringLiteral("事業所名（漢字）");
      case 10: return QStringLiteral("事業所名（半角カナ）");
      default: break;
    }
  }
  return QString::fromUtf16(kNames[index]);
}

void CopyHighlight::copied(int index) {
  // An index out of range lights nothing, yet is still recorded below.
  if (index >= 0 && index < kDetailFieldCount) lit_.set(index);
  tag_ = QStringLiteral("Txtclip");
  idx_ = index;
}

// Returns the lit indexes in ascending order and clears them, so a second call with no copy
// between returns none.
std::vector<int> CopyHighlight::tick() {
  std::vector<int> back;
  for (int i = 0; i < kDetailFieldCount; ++i) {
    if (lit_[i]) back.push_back(i);
  }
  lit_.reset();
  return back;
}

}  // namespace telmaro
