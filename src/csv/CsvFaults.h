// What is wrong with a faulty record, in words: English for the command-line tools' standard
// error, Japanese for the windows.
#pragma once

#include "csv/CsvRecord.h"

#include <QString>

namespace telmaro {

// "record 12 (line 14): 3 cells where the first record has 4", and the like; encoding names the
// encoding of the input. Empty for a sound record.
QString csvFaultMessage(const CsvRecord& record, TextEncoding encoding);

// The same for the windows: "12 行目: 列の数が 3 です（1 行目は 4）" and the like, without the
// line unless it differs from the record number.
QString csvFaultText(const CsvRecord& record, TextEncoding encoding);

}  // namespace telmaro
