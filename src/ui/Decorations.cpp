// Painting of the decoration panels.
#include "ui/Decorations.h"

#include <QPainter>

namespace telmaro {

ShapePanel::ShapePanel(const QColor& fill, const QColor& border, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void ShapePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), border_);
  painter.fillRect(rect().adjusted(1, 1, -1, -1), fill_);
}

}  // namespace telmaro
