// One of the read-only detail fields: a line edit that reports a completed mouse click, and the
// keys that copy it as a click does (Space, Enter, Ctrl+C).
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

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace telmaro
