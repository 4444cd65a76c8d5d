// telmaro-lookup --csv: a list read as spreadsheet programs write it, each record written back
// byte for byte with the fields of its address or postal code cell added.
#pragma once

#include "lookup/LookupCommand.h"
#include "lookup/LookupRun.h"

#include <QString>

class QIODevice;

namespace telmaro {
class AddressIndex;
}

namespace telmaro::lookup {

// Converts the list (an open file, or readInput when list is null) to writeOutput over the
// engine; listName names it in messages. Each faulty record is named on error by the list's
// name, its record and line numbers and what is wrong with it, and written back as it was,
// with nothing added. Ends with kExitAnswered when every record was written sound; kExitFailed
// when a record was faulty (with strict, the conversion stops there), the column named is not
// in the list, the list is empty, or the input or the output failed. The output is whole when
// every record is in it, faulty ones as they were.
RunEnd convertList(const LookupCommand& command, const AddressIndex& index, QIODevice* list, const QString& listName,
                   const LookupStreams& streams);

}  // namespace telmaro::lookup
