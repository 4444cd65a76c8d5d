// Which cell of a list holds the addresses or postal codes, and whether its first record is a
// header, told from a sample of its first records; which cell holds the names of the places
// (施設名, 会社名, ...), told from the header.
#pragma once

#include "address/AddressAnswer.h"

#include <QStringView>

#include <functional>
#include <optional>
#include <span>

namespace telmaro {

struct CsvRecord;

// The engine as the batch calls it: AddressIndex::resolve of a record's address cell and of its
// name cell (empty when the list has none), or a stand-in in tests.
using AddressResolver = std::function<AddressAnswer(QStringView text, QStringView name)>;

// How many of the first records the proposal reads.
inline constexpr int kProposalSample = 100;

struct ColumnProposal {
  std::optional<int> column;  // from 0; nothing when no cell of the sample reads at all
  bool header = false;        // the first record looks like a header
};

// The column where most records read as an address or a postal code: each sound record's cell
// scores 2 when the data decides it (or writes a code to look at), 1 when it offers candidates,
// 0 when nothing reads; the column of the highest total wins, the leftmost of equal ones. Blank
// and faulty records are passed over; so is the first record when header says it is one.
//
// Unless header is given, the first record is taken for a header when its cell in the chosen
// column reads as nothing while at least half of the others' do.
ColumnProposal proposeColumn(std::span<const CsvRecord> sample, const AddressResolver& resolve,
                             std::optional<bool> header = std::nullopt);

// The cell of a header record that names the places (from 0): the leftmost one other than
// addressColumn whose text, blanks and brackets aside, is one of the headers lists give such a
// column (名称, 会社名, 施設名, 事業所名, 宛名, 法人名, 団体名, 学校名, 氏名・名称, ...) or ends with one
// (施設の名称, 大学名). Nothing when none is. A person's name alone (氏名) is none: it names no
// office.
std::optional<int> proposeNameColumn(std::span<const QString> header, int addressColumn);

}  // namespace telmaro
