// The drop-down's width is measured with the box's font when the list first opens, not when
// the window is built: most runs never open one, and the measuring lays out Japanese text.
#include "ui/PickCombo.h"

#include <QAbstractItemView>
#include <QEvent>

namespace telmaro {

PickCombo::PickCombo(QWidget* parent) : QComboBox(parent) {}

void PickCombo::showPopup() {
  if (!widthSet_) {
    // Wider than the box, so that the longest entries read in full.
    view()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("市町村を選択してください")) + 40);
    view()->setTextElideMode(Qt::ElideNone);
    widthSet_ = true;
  }
  QComboBox::showPopup();
}

}  // namespace telmaro
