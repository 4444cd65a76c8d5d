// A StartupServices whose answers are scripted by the test: a queue of Yes/No answers, a queue
// of files chosen in the picker's dialog ("" = Cancel; the real acceptance rule then decides),
// and a record of every box shown. Tests that use it link telmaro_startup. The program directory is a real folder,
// and the ordinary-file test asks the real file system. Nothing here ever blocks: when the
// script runs out, a question is answered No and the picker gives "", and unscripted says so.
#pragma once

#include "startup/MdbPicker.h"
#include "startup/StartupServices.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace telmaro::test {

struct ShownBox {
  bool question = false;  // a Yes/No question; otherwise an OK box
  QString text;
  QString caption;        // "" for OK boxes
  QString detail;         // shown beneath a question's text, "" for none
};

class ScriptedServices : public StartupServices {
 public:
  explicit ScriptedServices(QString programDir) : programDir_(std::move(programDir)) {}

  std::deque<bool> answers;     // true = Yes, taken one per question
  std::deque<QString> picks;    // the file chosen in each picker dialog, "" for Cancel
  std::vector<ShownBox> boxes;  // every box and question, in order
  QStringList offeredNames;     // the names handed to the picker
  bool unscripted = false;      // a question or a pick found its queue empty

  void ok(const QString& text) override { boxes.push_back({false, text, QString(), QString()}); }

  bool yesNo(const QString& text, const QString& caption) override {
    boxes.push_back({true, text, caption, QString()});
    if (answers.empty()) {
      unscripted = true;
      return false;
    }
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }

  bool yesNoWithDetail(const QString& text, const QString& caption, const QString& detail) override {
    const bool yes = yesNo(text, caption);
    boxes.back().detail = detail;
    return yes;
  }

  QString programDirectory() const override { return programDir_; }

  bool isOrdinaryFile(const QString& path) const override {
    struct stat st {};
    return !path.isEmpty() && !path.contains(QChar(u'\0')) && ::stat(path.toUtf8().constData(), &st) == 0 &&
           S_ISREG(st.st_mode);
  }

  QString F_GetMDB(const QString& offeredName) override {
    offeredNames.append(offeredName);
    if (picks.empty()) {
      unscripted = true;
      return QString();
    }
    const QString chosen = picks.front();
    picks.pop_front();
    return acceptedMdbPath(!chosen.isEmpty(), chosen);
  }

  std::vector<ShownBox> questions() const {
    std::vector<ShownBox> q;
    for (const ShownBox& b : boxes)
      if (b.question) q.push_back(b);
    return q;
  }

 private:
  QString programDir_;
};

}  // namespace telmaro::test
