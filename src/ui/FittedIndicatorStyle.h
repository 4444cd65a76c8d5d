// A style for option buttons and check boxes laid out shorter than the style's own indicator:
// the application's style, with the indicator no taller than the control leaves room for.
#pragma once

#include <QProxyStyle>

namespace telmaro {

class FittedIndicatorStyle : public QProxyStyle {
 public:
  // The application's style as it is when the first control asks (QProxyStyle's own rule).
  explicit FittedIndicatorStyle(QObject* parent);

  // PM_ExclusiveIndicator* and PM_Indicator*: the base style's size, at most the control's height
  // less one pixel above and below, so that the circle or box is drawn whole.
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

}  // namespace telmaro
