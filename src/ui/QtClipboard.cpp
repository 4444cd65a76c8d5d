// The system clipboard through QClipboard.
#include "ui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace telmaro {
namespace {

// Both calls report failure as this one text and success as no value; setText() reads the
// clipboard back because QClipboard::setText itself returns nothing to check.
const QString kCannotOpen = QStringLiteral("Can't open Clipboard");

}  // namespace

std::optional<QString> QtClipboard::clear() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return kCannotOpen;
  clipboard->clear();
  return std::nullopt;
}

std::optional<QString> QtClipboard::setText(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return kCannotOpen;
  clipboard->setText(text);
  if (clipboard->text() != text) return kCannotOpen;
  return std::nullopt;
}

}  // namespace telmaro
