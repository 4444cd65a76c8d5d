// The Japanese Gothic fonts the windows name, mapped onto the IPA fonts of this platform.
#pragma once

#include <QFont>

namespace telmaro {

// Makes "ＭＳ ゴシック" fall back to IPAGothic and "ＭＳ Ｐゴシック" to IPAPGothic (package
// fonts-ipafont-gothic), and settles once which installed family each of the two names stands
// for. Call once, after the QApplication exists and before any window is built.
void installFontSubstitutes();

// "ＭＳ ゴシック" (fixed pitch) and "ＭＳ Ｐゴシック" (proportional) at points, as fonts of the
// installed family that stands for them: the name itself where the system has it, else its
// substitute. A font made this way is found at once, without a search for a family the system
// does not know. Before installFontSubstitutes, the names themselves.
QFont gothicFont(qreal points);
QFont proportionalGothicFont(qreal points);

}  // namespace telmaro
