// What the search asks of the address engine for a kanji key, or for a whole postal code the
// code search found no record for: the records the engine offers, the one it decides on, and how
// it read the text. The engine lives above this layer; the window hands the search an
// implementation.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace telmaro {

struct AddressFinding {
  std::vector<qint64> ids;  // ZIPDATA ids of the records offered, best first
  bool decided = false;     // ids.front() is the one record whose code the data decides
  QString reading;          // how the text was read, for LblKN; empty to leave the label as it is
  QString reasons;          // why the answer is as it is, in Japanese (one line); empty when nothing limited it
};

class AddressLookup {
 public:
  virtual ~AddressLookup() = default;
  // The engine's answer for key over the database at path: a kanji key of the search box, or a
  // whole postal code (seven ASCII digits) that the code search found no record for.
  // std::nullopt when the engine has none to give (it could not read the database): the search
  // then goes on as it would without the engine.
  virtual std::optional<AddressFinding> find(const QString& path, const QString& key) = 0;
};

}  // namespace telmaro
