// The copy forms, made from a row's sub-items as the detail strings are.
#include "search/CopyForms.h"

#include "input/WidthForms.h"
#include "search/DetailFields.h"

namespace telmaro {
namespace {

// A sub-item as a part of a joined string: the loader's " " for a Null field is no part.
QString part(const QString& subItem) { return subItem == u" " ? QString() : subItem; }

void add(std::vector<CopyForm>& forms, const char16_t* name, const QString& text) {
  if (!text.isEmpty()) forms.push_back({QString::fromUtf16(name), text});
}

}  // namespace

std::vector<CopyForm> copyFormsOf(const ResultRow& row) {
  const auto& s = row.sub;
  const QString address = part(s[2]) + part(s[3]) + part(s[4]);
  std::vector<CopyForm> forms;
  add(forms, u"住所（区切りなし）", address);
  if (!address.isEmpty() && !part(s[1]).isEmpty()) {
    add(forms, u"〒付きの住所", QStringLiteral("〒") + s[1] + u' ' + address);
  }
  if (!isBusinessRow(row)) {
    const QString kana = part(s[7]) + part(s[8]) + part(s[9]);
    add(forms, u"住所のカナ（全角カタカナ）", katakanaForm(kana));
    add(forms, u"住所のかな（ひらがな）", hiraganaForm(kana));
  } else {
    const QString name = part(s[5]);
    if (!name.isEmpty() && !address.isEmpty()) add(forms, u"事業所名と住所", name + u'\u3000' + address);
    add(forms, u"事業所名のカナ（全角カタカナ）", katakanaForm(part(s[10])));
    add(forms, u"事業所名のかな（ひらがな）", hiraganaForm(part(s[10])));
  }
  return forms;
}

}  // namespace telmaro
