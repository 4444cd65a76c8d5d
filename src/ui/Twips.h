// Window layouts are written in twips (1/1440 inch); on screen 15 twips make one pixel.
#pragma once

#include <QRect>

namespace telmaro {

inline constexpr int kTwipsPerPixel = 15;

constexpr int px(int twips) { return twips / kTwipsPerPixel; }

// The rectangle left, top; width x height given in twips, in pixels.
constexpr QRect twipRect(int left, int top, int width, int height) {
  return QRect(px(left), px(top), px(width), px(height));
}

}  // namespace telmaro
