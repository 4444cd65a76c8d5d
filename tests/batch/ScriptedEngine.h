// A stand-in for the address engine in batch tests: answers looked up from a table the test
// writes (by the text, or by the text with a name: named), None for every other text, and a
// record of the texts and names it was asked.
#pragma once

#include "address/AddressAnswer.h"
#include "batch/ColumnProposal.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace telmaro::test {

inline AddressCandidate townRecord(qint64 id, const char* code, const char* prefecture, const char* city,
                                   const char* town, const char* note = "", const char* kana = "") {
  AddressCandidate c;
  c.id = id;
  c.code = QString::fromUtf8(code);
  c.prefecture = QString::fromUtf8(prefecture);
  c.city = QString::fromUtf8(city);
  c.town = QString::fromUtf8(town);
  c.note = QString::fromUtf8(note);
  c.prefectureKana = QStringLiteral("ﾎｯｶｲﾄﾞｳ");
  c.cityKana = QStringLiteral("ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ");
  c.townKana = QString::fromUtf8(kana);
  return c;
}

inline AddressCandidate businessRecord(qint64 id, const char* code, const char* city, const char* address,
                                       const char* name) {
  AddressCandidate c = townRecord(id, code, "北海道", city, address);
  c.prefectureKana.clear();
  c.cityKana.clear();
  c.business = QString::fromUtf8(name);
  c.businessKana = QStringLiteral("ｶﾌﾞｼｷｶﾞｲｼﾔ");
  return c;
}

// An answer that decides the code of its first candidate, or none (decided false).
inline AddressAnswer answer(AddressLevel level, std::vector<AddressCandidate> candidates, bool decided) {
  AddressAnswer a;
  a.level = level;
  if (decided && !candidates.empty()) a.code = candidates.front().code;
  a.candidates = std::move(candidates);
  return a;
}

// The key of an answer for text with name beside it in a table of answers.
inline QString named(QStringView text, QStringView name) { return text.toString() + u'\x1F' + name.toString(); }

// The answer of answers for text and name: the one for both, else the one for text alone (a
// name that names no office changes nothing), else None.
inline AddressAnswer scriptedAnswer(const QHash<QString, AddressAnswer>& answers, QStringView text, QStringView name) {
  if (!name.isEmpty()) {
    const auto found = answers.constFind(named(text, name));
    if (found != answers.constEnd()) return *found;
  }
  return answers.value(text.toString());
}

class ScriptedEngine {
 public:
  QHash<QString, AddressAnswer> answers;
  mutable QStringList asked;
  mutable QStringList askedNames;  // beside asked, in its order

  AddressResolver resolver() const {
    return [this](QStringView text, QStringView name) {
      asked.append(text.toString());
      askedNames.append(name.toString());
      return scriptedAnswer(answers, text, name);
    };
  }
};

}  // namespace telmaro::test
