// The detail field's look and its click.
#include "ui/ClipField.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace telmaro {

ClipField::ClipField(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
  colours.setColor(QPalette::Text, QColor(0x00, 0x00, 0x00));
  setPalette(colours);
  // Two pixels more on the right than a line edit gives: a full-width postal code with its hyphen
  // (１６０－００２２) then fits its field with room for the cursor, so a click at its end does not
  // scroll it against the field's edges. The text starts where it always did.
  setTextMargins(0, 0, -2, 0);
}

void ClipField::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QLineEdit::mousePressEvent(event);
}

void ClipField::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  const bool click = pressed_ && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) emit clicked();
}

void ClipField::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Ctrl+C copies the whole field, as a click does, not only its selection.
  if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || event->matches(QKeySequence::Copy)) {
    event->accept();
    if (!event->isAutoRepeat()) emit clicked();  // a held key copies once
    return;
  }
  if (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    // The context menu's key where the keyboard has no menu key.
    event->accept();
    if (!event->isAutoRepeat()) emit menuRequested(mapToGlobal(QPoint(0, height())));
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void ClipField::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  emit menuRequested(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                 : mapToGlobal(QPoint(0, height())));
}

}  // namespace telmaro
