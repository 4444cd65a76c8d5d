// How the desktop knows the program: its application name, its desktop entry id and its icon.
#pragma once

#include <QIcon>

namespace telmaro {

// The desktop entry id "jp.vornesk.telmaro" (also the name of the icon and of the AppStream
// metadata).
QString appId();

// The program's icon in every size rendered from its drawing at build time (16 to 256 px).
QIcon appIcon();

// Sets the application name "telmaro" (also the windows' WM_CLASS), the desktop file name (so a
// Wayland compositor and the task bar match the windows to the menu entry) and the icon of every
// window. Call once, after the QApplication exists and before any window is built.
void installAppIdentity();

}  // namespace telmaro
