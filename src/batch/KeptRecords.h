// The records a converted list's rows name, each kept once and compactly: its code as a number,
// its prefecture and municipality once for all records of that municipality, its town, kana and
// business name in one buffer of text. Only what the added fields write is kept.
#pragma once

#include "address/AddressAnswer.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <vector>

namespace telmaro {

class KeptRecords {
 public:
  // Keeps candidate and returns its index (from 0, in the order of the calls).
  int add(const AddressCandidate& candidate);

  // The record kept at index, with what the added fields write: the code, the prefecture and
  // municipality with their kana, the town with its kana, the business name. The note, the
  // business name's kana, the id and the municipality code are not kept (empty or 0).
  AddressCandidate at(int index) const;

  int size() const { return int(kept_.size()); }
  void clear();

 private:
  struct Place {
    QString prefecture, city, prefectureKana, cityKana;
  };
  struct Kept {
    quint32 code = 0;
    qint32 place = 0;
    qint32 text = 0;  // where its texts begin in text_
    quint16 town = 0, townKana = 0, business = 0;  // their lengths, one after another
    bool codeIsDigits = true;
  };

  int placeOf(const QString& prefecture, const QString& city, const QString& prefectureKana, const QString& cityKana);

  std::vector<Place> places_;
  QHash<QString, int> placeIndex_;  // prefecture, municipality and their kana, U+0000 between
  std::vector<Kept> kept_;
  std::vector<QString> oddCodes_;   // codes that are not seven digits, by record (rare)
  QString text_;
};

}  // namespace telmaro
