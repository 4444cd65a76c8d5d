// Temporary files and folders removed when a signal (SIGINT, SIGTERM, SIGHUP, SIGPIPE) ends
// the process, so that an interrupted build or download leaves nothing behind.
#pragma once

#include <string>

namespace telmaro::mkdb {

// The places that can be registered; a folder is removed (when empty) after the files.
enum class CleanupSlot { BuildTemp, Download1, Download2, Download3, DownloadFolder };

// Installs the handler: it removes what is registered, then ends the process by the signal.
// Also ignores SIGXFSZ, so that a write past a file-size limit fails instead of killing.
void installSignalCleanup();

// Registers path for slot (replacing an earlier one); paths longer than 4095 bytes are not kept.
void removeOnSignal(CleanupSlot slot, const std::string& path);

// Forgets slot: its file was renamed into place or removed.
void keepOnSignal(CleanupSlot slot);

}  // namespace telmaro::mkdb
