// The cells a batch conversion adds after each record: which fields there are, their names on
// the command line and in a header record, and their text for one record's outcome.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace telmaro {

struct BatchOutcome;

enum class BatchField {
  Code, CodeHyphen, Address, Prefecture, City, Town, Business, Kana, Level, Candidates, Reasons, Normalized, History
};
inline constexpr std::size_t kBatchFieldCount = std::size_t(BatchField::History) + 1;

struct BatchFieldName {
  BatchField field;
  const char* option;  // as --add names it: "code-hyphen"
  const char* header;  // as a header record names it: "郵便番号"
};

// Every field, in the order the window lists them.
std::span<const BatchFieldName> batchFieldNames();

// The header record's name and the option's name of field.
QString batchFieldHeader(BatchField field);
QString batchFieldOption(BatchField field);

// code-hyphen, address, level: the hyphen form survives a spreadsheet that would read 0640820
// as a number.
std::vector<BatchField> defaultBatchFields();

// A comma list of option names ("code-hyphen,address,level"); blanks around a name are allowed,
// a name may repeat. Nothing, with the unknown name in unknown, when one is not a field's or the
// list names none.
std::optional<std::vector<BatchField>> parseBatchFields(QStringView list, QString* unknown = nullptr);

// The text of field for outcome:
//   code         0640820          code-hyphen  064-0820
//   address      prefecture + municipality + town, as the data writes them, without the note;
//                a business office's town is its stored address
//   prefecture, city, town        each as the data writes it
//   business     the business office's name (会社名漢字) when the record is one's; else empty
//   kana         the prefecture's, municipality's and town's kana joined (half-width, as
//                stored); empty for a business office, whose address has no kana
//   level        the engine's level name ("chome", "none", ...), or "chosen" for a candidate a
//                person chose
//   candidates   how many records the engine offered, in decimal
//   reasons      the engine's reasons, their names joined by "," ("town-not-found,near-town")
//   normalized   the address in one standard form (prefecture, municipality and town as the data
//                writes them, the chome and block numbers as Japan Post does, the rest as written)
//   history      what an earlier edition had that the cell was read by, a blank, and the date of
//                the last edition that had it: the former municipality or ward name
//                ("浜松市中区 2023-10-23"), or the retired postal code ("0038577 2025-11-28")
// A field the outcome does not decide is empty (see BatchOutcome).
QString batchFieldText(const BatchOutcome& outcome, BatchField field);

// The texts of fields for outcome, in order, into cells (replacing what it held).
void batchFieldTexts(const BatchOutcome& outcome, std::span<const BatchField> fields, std::vector<QString>& cells);

}  // namespace telmaro
