// Lets GoogleTest print QString and QStringList values in failure messages: the text as UTF-8,
// and, for a short text holding blanks or other invisible characters, every character's code
// point, so that U+0020 and U+3000 are told apart.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
  bool invisible = false;
  for (QChar c : text) invisible = invisible || c.isSpace() || !c.isPrint();
  if (!invisible || text.size() > 40) return;
  *os << " [";
  for (qsizetype i = 0; i < text.size(); ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", unsigned(text[i].unicode()));
    *os << (i ? " " : "") << buf;
  }
  *os << ']';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (i) *os << ", ";
    PrintTo(list[i], os);
  }
  *os << '}';
}
