// One of the read-only detail fields: a line edit that reports a completed mouse click.
#pragma once

#include <QLineEdit>

namespace telmaro {

class ClipField : public QLineEdit {
  Q_OBJECT

 public:
  // Read-only, grey background #E0E0E0, black text.
  explicit ClipField(QWidget* parent = nullptr);

 signals:
  // A left-button press and release inside the field.
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

}  // namespace telmaro
