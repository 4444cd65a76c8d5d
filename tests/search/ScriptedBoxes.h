// Message boxes for the search tests: OK boxes are recorded, questions answered from a script.
#pragma once

#include "platform/MessageBoxes.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace telmaro::test {

class ScriptedBoxes : public MessageBoxes {
 public:
  void ok(const QString& text) override {
    oks.append(text);
    if (onOk) onOk(text);
  }
  bool yesNo(const QString& text, const QString& caption) override {
    questions.append(text);
    captions.append(caption);
    if (answers.empty()) return false;  // an unscripted question gets the default button, No
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }

  QStringList oks;
  QStringList questions;
  QStringList captions;
  std::deque<bool> answers;
  std::function<void(const QString&)> onOk;  // runs inside ok(), as a modal box's own loop would
};

}  // namespace telmaro::test
