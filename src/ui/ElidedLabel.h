// A one-line label that shows a text too long for it elided in the middle, so that its
// beginning and its end both stay in sight (an address's prefecture and its floor). The text
// stays whole as the label's text, and so as its accessible name; while it is elided, the
// label's tooltip shows it whole.
#pragma once

#include <QLabel>

namespace telmaro {

class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // Sets the text, to be elided by elision while it is the label's text: a sentence that reads
  // from its beginning is cut at its end (Qt::ElideRight). Any text set otherwise (setText) is
  // elided in the middle.
  void setText(const QString& text, Qt::TextElideMode elision);
  using QLabel::setText;

  // The text as it is painted: whole when it fits, else elided to the width.
  QString shownText() const;
  bool elided() const { return shownText() != text(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString elisionText_;  // the text elision_ was set for
  Qt::TextElideMode elision_ = Qt::ElideMiddle;
};

}  // namespace telmaro
