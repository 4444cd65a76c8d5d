// The one test of "this text reads as a number" used by the conversion pass and the search button.
#pragma once

#include <QStringView>

namespace telmaro {

// True when text is non-empty and every character is an ASCII digit 0-9.
inline bool isNumericText(QStringView text) {
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

}  // namespace telmaro
