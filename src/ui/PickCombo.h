// A pick list's combo box whose drop-down opens wide enough for the longest entries.
#pragma once

#include <QComboBox>

namespace telmaro {

class PickCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit PickCombo(QWidget* parent = nullptr);

  void showPopup() override;

 private:
  bool widthSet_ = false;  // the drop-down's width is measured when it first opens
};

}  // namespace telmaro
