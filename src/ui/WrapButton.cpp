// Drawing of the wrapping button: the style's bevel without text, then the caption's lines.
#include "ui/WrapButton.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace telmaro {

WrapButton::WrapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

QStringList WrapButton::captionLines() const {
  const QFontMetrics metrics(font());
  QStringList lines;
  QString line;
  // Skipping empty parts makes a run of blanks one break: "A   B" gives two words, and a blank
  // caption gives no lines.
  for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // A line's first word is taken unmeasured, so one wider than the button never leaves an empty
    // line before it.
    if (line.isEmpty()) {
      line = word;
    } else if (metrics.horizontalAdvance(line + QLatin1Char(' ') + word) <= width()) {
      line += QLatin1Char(' ') + word;
    } else {
      lines << line;
      line = word;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines;
}

void WrapButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // With the text cleared the style draws only the bevel; otherwise the unwrapped caption would
  // show beneath the lines.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);

  const QStringList lines = captionLines();
  const QFontMetrics metrics(font());
  const int lineHeight = metrics.height();
  // Centres the block: height 42 with two lines of 12 starts at 9. Lines taller than the button
  // give a negative top.
  int top = (height() - lineHeight * int(lines.size())) / 2;
  if (isDown()) top += style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this);
  for (const QString& line : lines) {
    const QRect lineRect(0, top, width(), lineHeight);
    style()->drawItemText(&painter, lineRect, Qt::AlignHCenter | Qt::AlignVCenter, palette(),
                          isEnabled(), line, QPalette::ButtonText);
    top += lineHeight;
  }
}

}  // namespace telmaro
