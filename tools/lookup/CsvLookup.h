// telmaro-lookup --csv: a list read as spreadsheet programs write it, each record written back
// byte for byte with the fields of its address or postal code cell added.
#pragma once

#include "lookup/LookupCommand.h"
#include "lookup/LookupRun.h"

namespace telmaro::lookup {

// Runs the conversion of command (csv set): finds and reads the database as runLookup does,
// then converts command.texts[0] (a file; "-" or none: readInput) to writeOutput. Each faulty
// record is named on error by the input's name, its record and line numbers and what is wrong
// with it, and nothing of it is written. Returns kExitAnswered when every record was written;
// kExitFailed when a record was faulty (with strict, the conversion stops there), the column
// named is not in the list, or the database, the input or the output failed.
int runCsvLookup(const LookupCommand& command, const LookupStreams& streams);

}  // namespace telmaro::lookup
