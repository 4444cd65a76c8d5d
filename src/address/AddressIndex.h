// The address engine: the postal records of one database held in memory, read once, and the
// reading of an address or a postal code as people write it against them.
//
// Built from ZIPDATA over an open connection (towns by prefecture and municipality with their
// notes parsed, business offices by their normalised address); then resolve() answers one text
// at a time, on any thread, concurrently: it is const and touches no shared mutable state. The
// index knows nothing of the file it came from; the caller decides when to build a new one.
#pragma once

#include "address/AddressAnswer.h"
#include "db/DbError.h"

#include <QStringView>

#include <cstddef>
#include <memory>

namespace telmaro {

class Connection;

// A text longer than this (UTF-16 code units) is not read: it answers None.
inline constexpr qsizetype kMaxAddressText = 10'000;

class AddressIndex {
 public:
  // Reads the records of ZIPDATA over conn, which must be open. Fails with the engine's error
  // (a missing table or field, a damaged file, a statement stopped by the connection's bounds);
  // a table with no records gives an index that answers None to everything.
  static DbResult<std::shared_ptr<const AddressIndex>> build(Connection& conn);

  // Reads text as an address or a postal code. Never fails: a text that reads as nothing, an
  // empty one, one that is not valid text, or one longer than kMaxAddressText answers None with
  // no candidates. A name written before or after the address (東京都庁 東京都新宿区西新宿2-8-1),
  // or given as name (a list's name column), is compared with the business offices at the
  // address: one whose name and address both fit is decided (NameMatched).
  AddressAnswer resolve(QStringView text, QStringView name = {}) const;

  // The records held (towns and business offices).
  std::size_t recordCount() const;

  ~AddressIndex();
  AddressIndex(const AddressIndex&) = delete;
  AddressIndex& operator=(const AddressIndex&) = delete;

  struct Data;

 private:
  explicit AddressIndex(std::unique_ptr<Data> data);
  std::unique_ptr<Data> d_;
};

}  // namespace telmaro
