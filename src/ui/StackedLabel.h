// A label one character wide: its characters stand one above the other, a line of the font's
// em height each, so that a caption of n characters fits a label n ems tall.
#pragma once

#include <QLabel>

namespace telmaro {

class StackedLabel : public QLabel {
 public:
  explicit StackedLabel(const QString& caption, QWidget* parent = nullptr);

  // The distance in pixels from one character's top to the next one's: the font's pixel size,
  // or less when the label is too short for all its characters at that pitch.
  int linePitch() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace telmaro
