// One of the read-only detail fields: a line edit that reports a completed mouse click, the keys
// that copy it as a click does (Space, Enter, Ctrl+C), and the asking for its context menu.
#pragma once

#include <QLineEdit>

namespace telmaro {

class ClipField : public QLineEdit {
  Q_OBJECT

 public:
  // Read-only, grey background #E0E0E0, black text.
  explicit ClipField(QWidget* parent = nullptr);

 signals:
  // A left-button press and release inside the field, or Space, Enter or Ctrl+C pressed in it.
  void clicked();
  // The field's context menu asked for (a right click, the menu key, Shift+F10), to open at the
  // screen point at. The field shows no menu of its own.
  void menuRequested(const QPoint& at);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace telmaro
