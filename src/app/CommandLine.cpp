// The texts of --help and --version. The help text is also the source of the manual page
// (help2man), so its sections are what the page shows.
#include "app/CommandLine.h"

#include <cstdio>
#include <cstring>

#define TELMARO_STR2(x) #x
#define TELMARO_STR(x) TELMARO_STR2(x)

namespace telmaro {
namespace {

constexpr const char* kVersion = "telmaro " TELMARO_STR(TELMARO_VERSION_MAJOR) "." TELMARO_STR(
    TELMARO_VERSION_MINOR) "." TELMARO_STR(TELMARO_VERSION_PATCH) "\n";

constexpr const char* kHelp =
    "Usage: telmaro [--help | --version]\n"
    "\n"
    "Looks up Japanese postal codes and addresses in a local database, TELMARO.MDB,\n"
    "which telmaro-mkdb builds from Japan Post's published data. Type a town-area\n"
    "name in romaji (shown as kana while you type), in kana or in kanji, an address\n"
    "that begins with its prefecture or municipality, or the first digits of a\n"
    "postal code in one of its written forms (1600022, 160-0022, full-width digits);\n"
    "or pick a prefecture and a city. Then pick a record: a click on any of its\n"
    "thirteen strings (postal codes, municipality code, address in kanji and in\n"
    "kana) copies it to the clipboard, and their context menu copies further forms\n"
    "(the address without blanks or after the postal code, its kana in katakana or\n"
    "hiragana). The window's title names the edition of the data in use; the\n"
    "context menu of the title label in the window refreshes it from Japan Post.\n"
    "\n"
    "Options:\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Files:\n"
    "  An installed telmaro (in a bin folder with share/telmaro beside it, or in a\n"
    "  folder the user cannot write) keeps its settings and looks for its database\n"
    "  in these places:\n"
    "\n"
    "  $XDG_CONFIG_HOME/telmaro/TELMARO.INI\n"
    "         the settings (by default ~/.config/telmaro/TELMARO.INI)\n"
    "  $XDG_DATA_HOME/telmaro/TELMARO.MDB\n"
    "         the user's own database, looked for first (by default\n"
    "         ~/.local/share/telmaro/TELMARO.MDB)\n"
    "  share/telmaro/TELMARO.MDB\n"
    "         the database that comes with the program, beside its bin folder\n"
    "\n"
    "  Run from a folder of its own (a build tree, a copied folder), telmaro keeps\n"
    "  TELMARO.INI and looks for TELMARO.MDB beside itself.\n"
    "\n"
    "  TELMARO.INI records where the database was last found and is rewritten on\n"
    "  every successful start: section [TELMARO Section], keys MDBpath (the folder,\n"
    "  ending in /; a relative one is taken from the program's folder), MDBnme and\n"
    "  TBLnme. When the database is missing or unusable, telmaro asks whether to\n"
    "  locate it and opens a file dialog; answering No ends the program.\n";

}  // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(kVersion, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  return std::nullopt;
}

}  // namespace telmaro
