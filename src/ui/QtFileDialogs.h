// The file dialogs on Qt: Qt's own dialog, the same on every desktop.
#pragma once

#include "platform/FileDialogs.h"

namespace telmaro {

class QtFileDialogs : public FileDialogs {
 public:
  QString openFile(const QString& caption, const QString& directory, const QString& filter) override;
  QString saveFile(const QString& caption, const QString& suggested, const QString& filter) override;
};

}  // namespace telmaro
