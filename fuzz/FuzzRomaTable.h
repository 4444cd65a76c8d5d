// The built-in romaji table, built once for a fuzz target; a box raised while building it (the
// table out of order) aborts the run.
#pragma once

#include "platform/MessageBoxes.h"
#include "romaji/RomaTable.h"

#include <cstdlib>

namespace telmaro::fuzz {

class NoBoxes : public MessageBoxes {
 public:
  void ok(const QString&) override { std::abort(); }
  bool yesNo(const QString&, const QString&) override { return false; }
};

inline const RomaTable& builtRomaTable() {
  static const RomaTable t = [] {
    RomaTable built;
    NoBoxes boxes;
    F_setROMA(built, boxes);
    return built;
  }();
  return t;
}

}  // namespace telmaro::fuzz
