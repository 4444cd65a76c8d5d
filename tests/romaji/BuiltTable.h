// The romaji table as the start-up builds it, for the conversion tests. Building it must show
// no box: any box fails the test that asked for the table.
#pragma once

#include "platform/MessageBoxes.h"
#include "romaji/RomaTable.h"

#include <gtest/gtest.h>

namespace telmaro::test {

class NoBoxes : public MessageBoxes {
 public:
  void ok(const QString& text) override { ADD_FAILURE() << "box: " << text.toStdString(); }
  bool yesNo(const QString& text, const QString&) override {
    ADD_FAILURE() << "question: " << text.toStdString();
    return false;
  }
};

inline const RomaTable& builtRomaTable() {
  static const RomaTable built = [] {
    RomaTable t;
    NoBoxes boxes;
    F_setROMA(t, boxes);
    return t;
  }();
  return built;
}

}  // namespace telmaro::test
