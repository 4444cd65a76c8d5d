// The help window frm_説明1: the help text in a fixed-pitch list, and its close button.
#pragma once

#include <QWidget>

#include <functional>

class QListWidget;
class QPushButton;

namespace telmaro {

class OpenWindows;

// Created by the main window's "説明" button and shown modeless with no owner. Closing it (its
// button "閉じる" or the title-bar box) deletes it; a new one starts again with the list at the
// top. It records itself in windows as it is created. Given a refresh command, it also has the
// button "郵便番号データを更新" (BtnRefresh), which runs it; otherwise BtnRefresh is null. Given
// a batch command, the button "一括変換" (BtnBatch) likewise.
class frm_説明1 : public QWidget {
 public:
  explicit frm_説明1(OpenWindows& windows, std::function<void()> refresh = {}, std::function<void()> batch = {});

  QListWidget* List1;
  QPushButton* BtnEND;
  QPushButton* BtnRefresh = nullptr;
  QPushButton* BtnBatch = nullptr;

 private:
  void Form_Load();
};

}  // namespace telmaro
