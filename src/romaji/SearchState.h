// The search state shared by the key-release conversion and the search entry points.
#pragma once

#include <QString>

namespace telmaro {

struct SearchState {
  QString gSrchMode;  // "ZIP", "KANA", "CIPYPULL" or empty
  QString gSrchKey;   // the key of the last conversion pass; decides only whether Enter may search
  QString gRomaBuf;   // consonants typed but not yet closed by a vowel
};

}  // namespace telmaro
