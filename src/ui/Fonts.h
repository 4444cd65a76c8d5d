// The Japanese Gothic fonts the windows name, mapped onto the IPA fonts of this platform.
#pragma once

namespace telmaro {

// Makes "ＭＳ ゴシック" fall back to IPAGothic and "ＭＳ Ｐゴシック" to IPAPGothic (package
// fonts-ipafont-gothic). Call once, after the QApplication exists and before any window is built.
void installFontSubstitutes();

}  // namespace telmaro
