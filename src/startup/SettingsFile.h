// The settings file TELMARO.INI: one section, "[TELMARO Section]", with the keys MDBpath, MDBnme
// and TBLnme, stored as UTF-8 text with CR LF line ends.
#pragma once

#include "startup/SettingsState.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>

namespace telmaro {

// Reads MDBpath, MDBnme and TBLnme from the section gAppName + " Section" of the file at path
// into gMDBpath, gMDBnme and gTBLnme. A key that is missing from the section, or whose value is
// exactly "@@@", reads as "". A value longer than 511 bytes is cut to at most 511 bytes, at a
// character boundary. Section and key names match without regard to letter case; values are
// taken as written, up to the line end (and up to a NUL byte, if the line holds one). Returns
// false on success; true when the file as a whole could not be read (missing, not an ordinary
// file, unreadable) or holds no such section at all (empty, junk, another program's file, or one
// in an encoding such as UTF-16 whose bytes do not spell the section's name), in which case the
// values are left as they were and the caller applies its defaults. Never blocks on a FIFO and
// never holds more than a few kilobytes of any line.
bool F_ReadINI(SettingsState& state, const QString& path);

// Reads the three values from the text bytes of a settings file as F_ReadINI reads them from
// the file, taking the bytes piece bytes at a time as reads of the file would deliver them (the
// values do not depend on piece; less than 1 counts as 1). Returns true, as F_ReadINI would, when
// the text holds no section of the name; the values are then all "".
bool readSettingsText(SettingsState& state, QByteArrayView bytes, std::size_t piece = 64 * 1024);

// Writes the four lines "[" + gAppName + " Section]", "MDBpath=" + gMDBpath, "MDBnme=" + gMDBnme
// and "TBLnme=" + gTBLnme, each ended by CR LF, as the whole content of the file at path. The
// text goes to a temporary file beside it first, which then replaces the file in one step, so
// the file is always either the old one or the complete new one. Any failure is silent and
// leaves the old file as it was. A value holding a CR, LF or NUL cannot be written on its one
// line: then nothing is written either.
void F_WriteINI(const SettingsState& state, const QString& path);

}  // namespace telmaro
