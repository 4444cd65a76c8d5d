// The dialogs that ask for a file to open or a name to save under, as the windows' logic sees
// them. The real ones are Qt's (src/ui); tests pass scripted ones, so no test ever blocks.
#pragma once

#include <QString>

namespace telmaro {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // A modal dialog for an existing file, opened in directory. The chosen file's full path, or
  // "" when the user cancelled.
  virtual QString openFile(const QString& caption, const QString& directory, const QString& filter) = 0;

  // A modal dialog for a name to save under, offering suggested (a full path). The chosen full
  // path, or "" when the user cancelled. It does not ask about replacing an existing file: the
  // caller does, so that it can say what is at stake.
  virtual QString saveFile(const QString& caption, const QString& suggested, const QString& filter) = 0;
};

}  // namespace telmaro
