// The list of open windows.
#include "ui/OpenWindows.h"

#include <algorithm>

namespace telmaro {

// Holds guarded pointers, so a destroyed window reads as null; opened() drops such entries before
// appending, and inOrder() skips them without changing the list.
void OpenWindows::opened(QWidget* window) {
  std::erase_if(windows_, [](const QPointer<QWidget>& w) { return w.isNull(); });
  windows_.emplace_back(window);
}

std::vector<QWidget*> OpenWindows::inOrder() const {
  std::vector<QWidget*> alive;
  for (const QPointer<QWidget>& w : windows_) {
    if (!w.isNull()) alive.push_back(w.data());
  }
  return alive;
}

}  // namespace telmaro
