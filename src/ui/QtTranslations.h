// Qt's own texts in Japanese: what the toolkit draws by itself, such as the standard entries of a
// text box's context menu (元に戻す, 切り取り, コピー, 貼り付け …) and the file dialog's captions
// and buttons, beside the program's own Japanese texts.
#pragma once

namespace telmaro {

// Installs Qt's Japanese translation of its own texts (qtbase_ja.qm from Qt's translations
// folder, Debian's qt6-translations-l10n) for the whole application. Returns false, changing
// nothing, when the translation is not installed: Qt's texts then stay in English. Call once,
// after the QApplication exists and before any window is built.
bool installQtTranslations();

}  // namespace telmaro
