// Today's code for the last address of each retired postal code, as today's data decides it.
#pragma once

#include "db/HistoryTables.h"

namespace telmaro {
class AddressIndex;
}

namespace telmaro::mkdb {

class TodayRecords;

// Sets each of history.codes' todayCode, or leaves it nullopt where today's data decides none.
// The address is read under today's name of its municipality (itself, or the names that replaced
// it in history.municipalities; where those are several, the one code they agree on). A business
// office takes the code of an office of the same name at the same stored address today, else the
// town's code for that address (never another office's). A catch-all record (no town) takes its
// municipality's one catch-all code today. Any other address is read by engine, the address
// engine of today's data: the code it decides when it read the whole town (a decision for a
// shorter town the name begins with does not count), for a town area one that only a catch-all
// gives counting where no municipality gives another.
void decideTodayCodes(History& history, const TodayRecords& today, const AddressIndex& engine);

}  // namespace telmaro::mkdb
