// The help window frm_説明1: the help text in a fixed-pitch list, and its close button.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QListWidget;
class QPushButton;

namespace telmaro {

class Clipboard;
class MessageBoxes;
class OpenWindows;

// Created by the main window's "説明" button and shown modeless with no owner. Closing it (its
// button "閉じる" or the title-bar box) deletes it; a new one starts again with the list at the
// top. It records itself in windows as it is created. Given a refresh command, it also has the
// button "郵便番号データを更新" (BtnRefresh), which runs it; otherwise BtnRefresh is null. Given
// a batch command, the button "一括変換" (BtnBatch) likewise. In the list, Ctrl+A selects every
// line and Ctrl+C copies the lines selected, one a line, as the list shows them.
class frm_説明1 : public QWidget {
 public:
  explicit frm_説明1(OpenWindows& windows, std::function<void()> refresh = {}, std::function<void()> batch = {});
  ~frm_説明1() override;

  // The clipboard Ctrl+C copies to, and the boxes that say when it refuses: the system's
  // clipboard and no box unless these are set. Both outlive the window.
  void setCopyServices(Clipboard& clipboard, MessageBoxes& boxes);
  // Copies the lines selected (Ctrl+C).
  void copySelected();

  QListWidget* List1;
  QPushButton* BtnEND;
  QPushButton* BtnRefresh = nullptr;
  QPushButton* BtnBatch = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();

  std::unique_ptr<Clipboard> systemClipboard_;
  Clipboard* clipboard_;
  MessageBoxes* boxes_ = nullptr;
};

}  // namespace telmaro
