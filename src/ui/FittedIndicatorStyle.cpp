// The indicator's size capped by the control's height.
#include "ui/FittedIndicatorStyle.h"

#include <QWidget>

#include <algorithm>

namespace telmaro {

FittedIndicatorStyle::FittedIndicatorStyle(QObject* parent) : QProxyStyle() { setParent(parent); }

int FittedIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  const int size = QProxyStyle::pixelMetric(metric, option, widget);
  switch (metric) {
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
      // Width and height alike, so the circle stays round.
      return widget ? std::clamp(widget->height() - 2, 1, size) : size;
    default:
      return size;
  }
}

}  // namespace telmaro
