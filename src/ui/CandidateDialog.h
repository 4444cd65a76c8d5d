// The candidates of one row of the batch window, for a person to choose the right one.
#pragma once

#include "address/AddressAnswer.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace telmaro {

// Shown with open(): modal to the batch window only, and it never blocks its caller. Choosing
// (選択, Enter, or a double-click on a candidate) emits chosen with the candidate's position.
class CandidateDialog : public QDialog {
  Q_OBJECT

 public:
  // text is the row's cell as it stands; candidates are the engine's, best first.
  CandidateDialog(QWidget* owner, int row, const QString& text, std::vector<AddressCandidate> candidates);

  int row() const { return row_; }
  const std::vector<AddressCandidate>& candidates() const { return candidates_; }

  QLabel* LblText;
  QTableWidget* ListCandidates;
  QPushButton* BtnChoose;
  QPushButton* BtnCancel;

 signals:
  void chosen(int candidate);

 private:
  void choose();

  int row_;
  std::vector<AddressCandidate> candidates_;
};

}  // namespace telmaro
