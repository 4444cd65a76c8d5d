// The main window's decoration: filled rectangles drawn beneath the controls, and a line.
#pragma once

#include <QColor>
#include <QWidget>

namespace telmaro {

// A rectangle filled with one colour and edged one pixel wide in another. Takes no input.
class ShapePanel : public QWidget {
 public:
  ShapePanel(const QColor& fill, const QColor& border, QWidget* parent);

  QColor fillColor() const { return fill_; }
  QColor borderColor() const { return border_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor border_;
};

}  // namespace telmaro
