// What the colour tests share: a dark palette of the kind dark desktop themes set, and how well a
// rendered text stands out from its ground, as WCAG measures contrast.
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <map>

namespace telmaro::test {

// A dark palette of the kind dark desktop themes set: light text on dark grounds in every role.
inline QPalette darkPalette() {
  QPalette p;
  const QColor light(0xF0, 0xF0, 0xF0);
  p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  p.setColor(QPalette::WindowText, light);
  p.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
  p.setColor(QPalette::AlternateBase, QColor(0x2C, 0x2C, 0x2C));
  p.setColor(QPalette::Text, light);
  p.setColor(QPalette::Button, QColor(0x3C, 0x3C, 0x3C));
  p.setColor(QPalette::ButtonText, light);
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Light, QColor(0x55, 0x55, 0x55));
  p.setColor(QPalette::Midlight, QColor(0x48, 0x48, 0x48));
  p.setColor(QPalette::Mid, QColor(0x2B, 0x2B, 0x2B));
  p.setColor(QPalette::Dark, QColor(0x1E, 0x1E, 0x1E));
  p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
  p.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(0x23, 0x23, 0x23));
  p.setColor(QPalette::ToolTipText, light);
  p.setColor(QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  return p;
}

// The relative luminance of a colour and the contrast ratio of two, as WCAG defines them.
inline double luminance(QRgb rgb) {
  const auto channel = [](int c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

inline double contrast(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How the text in a part of the window stands out: its ground is the part's commonest colour,
// its ink the pixels that differ from it.
struct Legibility {
  double best = 1;  // the highest contrast of any pixel with the ground
  int inked = 0;    // pixels of at least 3:1 against the ground
  QRgb ground = 0;
};

inline Legibility legibility(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  }
  Legibility l;
  int most = 0;
  for (const auto& [rgb, n] : counts) {
    if (n > most) most = n, l.ground = rgb;
  }
  for (const auto& [rgb, n] : counts) {
    const double c = contrast(rgb, l.ground);
    l.best = std::max(l.best, c);
    if (c >= 3) l.inked += n;
  }
  return l;
}

}  // namespace telmaro::test
