// Scripted services for the batch window tests: file dialogs that answer from a queue, and a
// clipboard that records what it is given.
#pragma once

#include "platform/Clipboard.h"
#include "platform/FileDialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace telmaro::test {

class RecordingClipboard : public Clipboard {
 public:
  QStringList texts;  // every text set, in order
  std::optional<QString> clear() override { return std::nullopt; }
  std::optional<QString> setText(const QString& t) override {
    texts << t;
    return std::nullopt;
  }
};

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
