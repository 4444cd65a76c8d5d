// The program's open top-level windows, in the order they were opened (the main window first).
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace telmaro {

class OpenWindows {
 public:
  // Records window as the last opened one. A window leaves the list when it is destroyed.
  void opened(QWidget* window);

  // The windows still alive, the first opened at position 0.
  std::vector<QWidget*> inOrder() const;

 private:
  std::vector<QPointer<QWidget>> windows_;
};

}  // namespace telmaro
