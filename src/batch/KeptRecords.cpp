// Packing and unpacking the kept records.
#include "batch/KeptRecords.h"

#include <algorithm>

namespace telmaro {
namespace {

// A text's length as kept: longer texts are cut (a real town or name is a few dozen characters).
quint16 keptLength(const QString& text) { return quint16(std::min<qsizetype>(text.size(), 0xFFFF)); }

}  // namespace

int KeptRecords::placeOf(const QString& prefecture, const QString& city, const QString& prefectureKana,
                         const QString& cityKana) {
  const QString key = prefecture + QChar(u'\0') + city + QChar(u'\0') + prefectureKana + QChar(u'\0') + cityKana;
  auto place = placeIndex_.constFind(key);
  if (place == placeIndex_.constEnd()) {
    places_.push_back({prefecture, city, prefectureKana, cityKana});
    place = placeIndex_.insert(key, int(places_.size()) - 1);
  }
  return *place;
}

int KeptRecords::add(const AddressCandidate& c) {
  Kept k;
  bool digits = c.code.size() == 7;
  for (QChar ch : c.code) digits = digits && ch >= u'0' && ch <= u'9';
  k.codeIsDigits = digits;
  k.code = digits ? c.code.toUInt() : quint32(oddCodes_.size());
  if (!digits) oddCodes_.push_back(c.code);
  k.place = placeOf(c.prefecture, c.city, c.prefectureKana, c.cityKana);
  k.text = qint32(text_.size());
  k.town = keptLength(c.town);
  k.townKana = keptLength(c.townKana);
  k.business = keptLength(c.business);
  text_ += QStringView(c.town).left(k.town);
  text_ += QStringView(c.townKana).left(k.townKana);
  text_ += QStringView(c.business).left(k.business);
  kept_.push_back(k);
  return int(kept_.size()) - 1;
}

AddressCandidate KeptRecords::at(int index) const {
  const Kept& k = kept_[std::size_t(index)];
  const Place& p = places_[std::size_t(k.place)];
  AddressCandidate c;
  c.code = k.codeIsDigits ? QStringLiteral("%1").arg(k.code, 7, 10, QChar(u'0')) : oddCodes_[k.code];
  c.prefecture = p.prefecture;
  c.city = p.city;
  c.prefectureKana = p.prefectureKana;
  c.cityKana = p.cityKana;
  qsizetype at = k.text;
  c.town = text_.mid(at, k.town);
  at += k.town;
  c.townKana = text_.mid(at, k.townKana);
  at += k.townKana;
  c.business = text_.mid(at, k.business);
  return c;
}

void KeptRecords::clear() {
  places_.clear();
  placeIndex_.clear();
  kept_.clear();
  oddCodes_.clear();
  text_.clear();
}

}  // namespace telmaro
