// The texts of --help (in English or in Japanese, as the locale says) and --version. The English
// help text is also the source of the manual page (help2man), so its sections are what the page
// shows.
#include "app/CommandLine.h"

#include "platform/MessageLanguage.h"

#include <cstdio>
#include <cstring>

#define TELMARO_STR2(x) #x
#define TELMARO_STR(x) TELMARO_STR2(x)

namespace telmaro {
namespace {

constexpr const char* kVersion = "telmaro " TELMARO_STR(TELMARO_VERSION_MAJOR) "." TELMARO_STR(
    TELMARO_VERSION_MINOR) "." TELMARO_STR(TELMARO_VERSION_PATCH) "\n";

constexpr const char* kEnglish =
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

constexpr const char* kJapanese = R"(使い方: telmaro [--help | --version]

ローカルのデータベース TELMARO.MDB で、日本の郵便番号と住所を探します。
TELMARO.MDB は、日本郵便が公開するデータから telmaro-mkdb が作ります。
町域の名前をローマ字 (入力しながらカナで表示します)、カナ、漢字で、
都道府県か市区町村から始まる住所で、または郵便番号の先頭の数字を
書き方のどれか (1600022、160-0022、全角の数字) で入力するか、都道府県と
市区町村を選びます。それからレコードを選びます。13 の文字列 (郵便番号、
市区町村コード、漢字とカナの住所) のどれかをクリックするとクリップボードに
コピーし、そのコンテキストメニューはほかの形 (空白を除いた住所、郵便番号の
後の住所、カタカナかひらがなのカナ) もコピーします。ウィンドウのタイトルは
使っているデータの版を示します。ウィンドウの中のタイトルラベルのコンテキスト
メニューから、日本郵便のデータに更新できます。

オプション:
  --help     この説明を表示して終わります
  --version  版を表示して終わります

ファイル:
  インストールされた telmaro (隣に share/telmaro のある bin フォルダー、
  または利用者が書き込めないフォルダーにあるもの) は、設定を次の場所に
  置き、データベースを次の場所で探します:

  $XDG_CONFIG_HOME/telmaro/TELMARO.INI
         設定 (既定は ~/.config/telmaro/TELMARO.INI)
  $XDG_DATA_HOME/telmaro/TELMARO.MDB
         利用者自身のデータベース。最初に探します (既定は
         ~/.local/share/telmaro/TELMARO.MDB)
  share/telmaro/TELMARO.MDB
         プログラムに付いてくるデータベース。bin フォルダーの隣にあります

  専用のフォルダー (ビルドのツリー、コピーしたフォルダー) から動かすと、
  telmaro は TELMARO.INI を自分の隣に置き、TELMARO.MDB を自分の隣で
  探します。

  TELMARO.INI は、データベースを最後に見つけた場所を記録し、起動に成功する
  たびに書き直されます: セクション [TELMARO Section]、キー MDBpath (フォルダー。
  / で終わります。相対パスはプログラムのフォルダーから数えます)、MDBnme、
  TBLnme。データベースがないか使えないときは、探すかどうかを尋ねて
  ファイルダイアログを開きます。「いいえ」と答えると終了します。
)";

}  // namespace

std::optional<int> answerCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(messageLanguage() == MessageLanguage::Japanese ? kJapanese : kEnglish, stdout);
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
