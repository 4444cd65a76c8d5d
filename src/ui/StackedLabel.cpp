// Painting of the stacked label: one character (one code point) per line, from the top.
#include "ui/StackedLabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStringView>

#include <algorithm>

namespace telmaro {
namespace {

QStringList codePoints(const QString& text) {
  QStringList characters;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair is taken as two units so it stays one character; a high surrogate ending
    // the text counts alone.
    const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    characters << text.mid(i, length);
    i += length - 1;
  }
  return characters;
}

}  // namespace

StackedLabel::StackedLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {}

int StackedLabel::linePitch() const {
  // At least 1, so an empty caption does not divide by zero below.
  const int count = std::max<int>(1, int(codePoints(text()).size()));
  // A 49 pixel tall label with four characters and a 16 pixel font gives min(16, 49 / 4) = 12.
  return std::max(1, std::min(QFontInfo(font()).pixelSize(), height() / count));
}

void StackedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.setFont(font());
  const QFontMetrics metrics(font());
  const int pitch = linePitch();
  int top = 0;
  for (const QString& character : codePoints(text())) {
    // drawText takes the baseline, so the ascent is added to the line's top.
    painter.drawText(0, top + metrics.ascent(), character);
    top += pitch;
  }
}

}  // namespace telmaro
