// Painting and the tooltip of the elided label.
#include "ui/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace telmaro {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void ElidedLabel::setText(const QString& text, Qt::TextElideMode elision) {
  elisionText_ = text;
  elision_ = elision;
  QLabel::setText(text);
  update();  // the same text with another elision
}

QString ElidedLabel::shownText() const {
  const Qt::TextElideMode elision = text() == elisionText_ ? elision_ : Qt::ElideMiddle;
  return fontMetrics().elidedText(text(), elision, contentsRect().width());
}

bool ElidedLabel::event(QEvent* e) {
  // A tooltip of its own only while the text does not fit; otherwise what is set, if anything.
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    const auto* help = static_cast<QHelpEvent*>(e);
    if (elided()) {
      QToolTip::showText(help->globalPos(), text(), this);
    } else {
      QToolTip::hideText();
      e->ignore();
    }
    return true;
  }
  return QLabel::event(e);
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                        palette(), isEnabled(), shownText(), foregroundRole());
}

}  // namespace telmaro
