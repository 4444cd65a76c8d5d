// Writing a JSON string.
#include "server/JsonText.h"

#include <QString>

namespace telmaro::server {

void appendJsonString(std::string& out, QStringView text) {
  out += '"';
  qsizetype from = 0;
  const auto flush = [&](qsizetype to) {
    if (to > from) out += text.sliced(from, to - from).toUtf8().toStdString();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x20 && c != u'"' && c != u'\\' && c != 0x7F) continue;
    flush(i);
    from = i + 1;
    switch (c) {
      case u'"': out += "\\\""; break;
      case u'\\': out += "\\\\"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\t': out += "\\t"; break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[(c >> 4) & 0xF];
        out += kHex[c & 0xF];
      }
    }
  }
  flush(text.size());
  out += '"';
}

}  // namespace telmaro::server
