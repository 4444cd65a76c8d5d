// The progress dialog of a data refresh: what the refresh is doing, a bar, and a cancel button.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace telmaro {

struct RefreshProgress;

// Modeless; the window goes on working while it is shown. Closing it (title-bar box, Esc) asks
// for a cancel like the button; the dialog itself stays until its owner closes it at the end.
class RefreshDialog : public QDialog {
  Q_OBJECT

 public:
  explicit RefreshDialog(QWidget* owner);

  // Shows progress: its text, and the bar (a busy bar while the total is unknown).
  void showProgress(const RefreshProgress& progress);

  // The cancel has been asked for: the button is disabled and the text says so.
  void showCancelling();

  QLabel* LblStage;
  QProgressBar* PrgRefresh;
  QPushButton* BtnCancel;

 signals:
  void cancelRequested();

 protected:
  void reject() override;
};

}  // namespace telmaro
