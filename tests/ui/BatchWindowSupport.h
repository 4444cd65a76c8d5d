// Scripted services for the batch window tests: file dialogs that answer from a queue, and the
// clipboard that records what it is given (UiTestSupport.h).
#pragma once

#include "UiTestSupport.h"
#include "platform/FileDialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace telmaro::test {

// Each dialog takes the next answer of its queue ("" is Cancel; an empty queue too).
class ScriptedFiles : public FileDialogs {
 public:
  std::deque<QString> opens, saves;
  QStringList suggested;  // what each save dialog offered
  QString openFile(const QString&, const QString&, const QString&) override { return take(opens); }
  QString saveFile(const QString&, const QString& offered, const QString&) override {
    suggested << offered;
    return take(saves);
  }

 private:
  static QString take(std::deque<QString>& from) {
    if (from.empty()) return QString();
    QString next = from.front();
    from.pop_front();
    return next;
  }
};

}  // namespace telmaro::test
