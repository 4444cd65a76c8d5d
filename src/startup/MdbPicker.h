// The database picker's acceptance rule, kept apart from the dialog so that it can be tested.
#pragma once

#include <QString>

namespace telmaro {

// The file name that the picker offers and requires, in any letter case.
inline constexpr QStringView kPickerFileName = u"TELMARO.MDB";

// The picker's answer once its dialog has closed: chosenPath (the full path, "/"-separated) when
// the user confirmed a file whose name, upper-cased, is "TELMARO.MDB"; "" when the dialog was not
// confirmed or the file has another name. Only the name after the last "/" is tested, never the
// directory, and the path comes back in the letter case it was given.
QString acceptedMdbPath(bool confirmed, const QString& chosenPath);

}  // namespace telmaro
