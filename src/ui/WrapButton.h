// A push button whose caption wraps at its blanks onto as many lines as the button's width needs.
#pragma once

#include <QPushButton>
#include <QStringList>

namespace telmaro {

class WrapButton : public QPushButton {
 public:
  explicit WrapButton(const QString& caption, QWidget* parent = nullptr);

  // The caption as it is drawn: words (runs without U+0020) joined greedily while a line fits
  // the button's width; a word wider than the button stands alone on its line.
  QStringList captionLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace telmaro
