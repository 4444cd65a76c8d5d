// The main window's copy forms: the context menu of the detail fields and of the list's rows,
// which copies the further strings of the picked row, and the names and tooltips that say what
// each detail field holds.
#include "ui/frm_main.h"

#include "search/CopyForms.h"
#include "search/DetailFields.h"
#include "ui/ClipField.h"
#include "ui/ResultListView.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace telmaro {

void frm_main::setUpCopyForms() {
  for (int i = 0; i < kDetailFieldCount; ++i) {
    connect(Txtclip[std::size_t(i)], &ClipField::menuRequested, this,
            [this, i](const QPoint& at) { showCopyMenu(i, -1, at); });
  }
  connect(ListView1, &ResultListView::rowMenuRequested, this,
          [this](int row, const QPoint& at) { showCopyMenu(-1, row, at); });
  Label3->setBuddy(Txtclip[7]);
  nameDetailFields(false);
}

void frm_main::nameDetailFields(bool businessRow) {
  for (int i = 0; i < kDetailFieldCount; ++i) {
    const QString name = detailFieldName(i, businessRow);
    ClipField* field = Txtclip[std::size_t(i)];
    // Unchanged as the pick moves between rows of one kind: no name-change event for each field.
    if (field->accessibleName() == name) continue;
    field->setAccessibleName(name);
    field->setToolTip(name + QStringLiteral("\nクリックでコピー、右クリックでほかの形式をコピー"));
  }
}

void frm_main::showCopyMenu(int field, int row, const QPoint& at) {
  if (copyMenu_) copyMenu_->close();
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("CopyMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  std::vector<CopyForm> forms = picked_ ? copyFormsOf(*picked_) : std::vector<CopyForm>{};
  // The part of a field the user has selected, as the field's own menu would have copied it.
  if (field >= 0 && Txtclip[std::size_t(field)]->hasSelectedText()) {
    forms.insert(forms.begin(), {QStringLiteral("選択した部分"), Txtclip[std::size_t(field)]->selectedText()});
  }
  for (const CopyForm& form : forms) {
    // A record's own "&" is shown as it is, not taken as a menu accelerator.
    QString caption = form.name + QStringLiteral("：") + form.text;
    QAction* action = menu->addAction(caption.replace(u'&', QStringLiteral("&&")));
    connect(action, &QAction::triggered, this, [this, text = form.text, field, row] {
      if (!putOnClipboard(text)) return;
      if (field >= 0) {
        showFieldCopied(field);
      } else if (row >= 0) {
        showRowCopied(row);
      }
    });
  }
  if (forms.empty()) menu->addAction(QStringLiteral("（行を選ぶと、ほかの形式をコピーできます）"))->setEnabled(false);
  copyMenu_ = menu;
  menu->popup(at);
}

QMenu* frm_main::copyMenu() const { return copyMenu_.data(); }

}  // namespace telmaro
