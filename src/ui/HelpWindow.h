// The help window frm_説明1: the help text in a fixed-pitch list, and its close button.
#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace telmaro {

class OpenWindows;

// Created by the main window's "説明" button and shown modeless with no owner. Closing it (its
// button "閉じる" or the title-bar box) deletes it; a new one starts again with the list at the
// top. It records itself in windows as it is created.
class frm_説明1 : public QWidget {
 public:
  explicit frm_説明1(OpenWindows& windows);

  QListWidget* List1;
  QPushButton* BtnEND;

 private:
  void Form_Load();
};

}  // namespace telmaro
