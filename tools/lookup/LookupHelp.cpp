// The text of telmaro-lookup --help, in English and in Japanese. The English one is also the
// source of the manual page (help2man).
#include "lookup/LookupCommand.h"

namespace telmaro::lookup {
namespace {

constexpr const char* kEnglish =
    "Usage: telmaro-lookup [--db FILE] [--json] [--numbers FORM] [-o FILE] [TEXT...]\n"
    "  or:  telmaro-lookup [--db FILE] --csv [CSV-OPTION...] [--output FILE] [FILE]\n"
    "\n"
    "Finds the postal code of an address, or the records of a postal code, in\n"
    "TELMARO's postal database, reading a whole address as people write it\n"
    "(東京都新宿区西新宿2-8-1, 札幌市中央区大通西25丁目3-1, 〒160-0023 ...).\n"
    "Each TEXT is one query; without TEXT, each line of standard input is one.\n"
    "Options and arguments may come in any order.\n"
    "Every query gets exactly one answer line, in the order of the queries.\n"
    "A name written before or after the address, as in\n"
    "東京都庁 東京都新宿区西新宿2-8-1, is compared with the business offices at\n"
    "the address: an office whose name and address both fit gets its own code.\n"
    "When the database holds Japan Post's earlier editions (as the bundled one\n"
    "does), an address under a former municipality or ward name\n"
    "(静岡県浜松市中区..., 兵庫県篠山市...) is read under today's name, and a\n"
    "postal code that only an earlier edition had answers with today's records\n"
    "for the address it last stood for.\n"
    "With --csv, a whole list: each record of a CSV file gets the postal code\n"
    "and address of its address or postal code cell added.\n"
    "\n"
    "Options:\n"
    "  --db FILE  the database to read; without it, the one telmaro would use:\n"
    "             where its settings file TELMARO.INI says, else TELMARO.MDB\n"
    "             beside the program or, installed, in $XDG_DATA_HOME/telmaro/\n"
    "             (by default ~/.local/share/telmaro/), then in share/telmaro/\n"
    "             beside the program's bin folder. The settings file is only\n"
    "             read, never written.\n"
    "  --json     write JSON Lines (see below) instead of tab-separated columns\n"
    "  --numbers FORM\n"
    "             ascii or wide: the chome and block numbers of the normalized\n"
    "             address in ASCII (2丁目8-1) or, by default, as Japan Post writes\n"
    "             them (２丁目８－１)\n"
    "  -o, --output FILE\n"
    "             write to FILE instead of standard output: beside it under a\n"
    "             temporary name, renamed over it only once the whole output is\n"
    "             written (every answer; with --csv, every record), so that FILE\n"
    "             may be the list read; a run that fails or stops early leaves\n"
    "             FILE as it was. \"> FILE\" onto the file being read is refused\n"
    "             (the shell empties the file before the program starts): use\n"
    "             --output FILE for that\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "CSV options (with --csv):\n"
    "  --csv      read CSV from FILE, or from standard input without FILE or\n"
    "             with \"-\", and write it to standard output with cells added\n"
    "  --column N\n"
    "             the cell (from 1) that holds the address or postal code;\n"
    "             without it, the cell where most of the first 100 records read\n"
    "             as an address or a postal code\n"
    "  --name-column N\n"
    "             the cell (from 1) that holds the name of the place at the\n"
    "             address (a company, a school, an office), given to the engine\n"
    "             beside the address: a business office whose name and address\n"
    "             both fit gets its own code; without it, no names\n"
    "  --header   the first record is a header: it is kept, with the added\n"
    "             fields' names (郵便番号, 住所, 判定, ...) after it\n"
    "  --add FIELDS\n"
    "             the cells to add, a comma list of code (0640820), code-hyphen\n"
    "             (064-0820), address (prefecture, municipality and town without\n"
    "             the note), prefecture, city, town, business (the business\n"
    "             office's name, when the code is one's), kana, level,\n"
    "             candidates (how many), reasons (why no code, or why to look:\n"
    "             see below), normalized (the address in one standard form) and\n"
    "             history (the former name or retired code the cell was read by,\n"
    "             a blank and the last edition that had it: 浜松市中区 2023-10-23);\n"
    "             by default code-hyphen,address,level\n"
    "  --encoding auto|utf-8|cp932\n"
    "             the input's encoding: UTF-8 (with or without a byte-order mark)\n"
    "             or code page 932 (Shift_JIS, as Japanese spreadsheet programs\n"
    "             save CSV), or auto (the default) to tell it from the input\n"
    "  --strict   stop at the first record that cannot be read\n"
    "\n"
    "Output:\n"
    "  Without --json, one line of ten tab-separated columns per query: the\n"
    "  input, the level, the postal code (seven digits; empty when the data\n"
    "  decides none), the prefecture, the municipality, the town, the note, the\n"
    "  number of candidates, the reasons (their names joined by \",\") and what\n"
    "  the text has after the parts read. The four name columns show the record\n"
    "  of the decided code (its note such as （２０～２８丁目）, or a business office's\n"
    "  name, in the note column); when no code is decided they show only what\n"
    "  every candidate shares (the municipality of a town with several records,\n"
    "  say) and leave the rest empty. A tab, line break or other control\n"
    "  character within a column is written as one blank, so that columns and\n"
    "  lines stay whole; --json keeps every character.\n"
    "\n"
    "  With --json, one object per query:\n"
    "    {\"input\": \"...\", \"level\": \"chome\", \"code\": \"0640820\",\n"
    "     \"read\": {\"prefecture\": \"北海道\", \"city\": \"札幌市中央区\",\n"
    "              \"town\": \"大通西\", \"chome\": \"２５丁目\", \"rest\": \"3-1\",\n"
    "              \"code\": null, \"code_disagrees\": false},\n"
    "     \"candidates\": [{\"code\": \"0640820\", \"prefecture\": \"北海道\",\n"
    "                     \"city\": \"札幌市中央区\", \"town\": \"大通西\",\n"
    "                     \"note\": \"（２０～２８丁目）\", \"business\": null}],\n"
    "     \"reasons\": [], \"normalized\": \"北海道札幌市中央区大通西２５丁目３－１\",\n"
    "     \"history\": null}\n"
    "  (on one line). \"code\" is null when the data decides no code. \"read\" is\n"
    "  how the text was read, each part as the database writes it (\"\" when the\n"
    "  text did not give it), with the postal code written in the text (null\n"
    "  when none) and whether the address disagrees with it. The candidates\n"
    "  come best first; \"business\" is a business office's name, null for a\n"
    "  town record. \"normalized\" is the address in one standard form (the\n"
    "  prefecture, municipality and town as the data writes them, the chome and\n"
    "  block numbers as Japan Post does, then the rest as written), \"\" when\n"
    "  the town was not read for sure. \"history\" is null unless the text was\n"
    "  read by what an earlier edition had: a former name as {\"kind\":\n"
    "  \"old-name\", \"written\": \"浜松市中区\", \"today\": \"浜松市中央区\",\n"
    "  \"last_edition\": \"2023-10-23\"}, a retired code as {\"kind\":\n"
    "  \"retired-code\", \"written\": \"0038577\", \"last_address\": \"...\",\n"
    "  \"last_edition\": \"2025-11-26\"}.\n"
    "\n"
    "  The reasons say what kept the data from deciding a code, or why an answer\n"
    "  wants a look: town-not-found (the code is the municipality's catch-all\n"
    "  以下に掲載がない場合), near-town, several-places, town-elsewhere,\n"
    "  municipality-missing, near-municipality, code-disagrees,\n"
    "  chome-outside-notes, banchi-outside-notes, numbers-needed, unread-note,\n"
    "  text-after-address, several-offices (the name names offices at the\n"
    "  address with several codes: the town's code); or what decided it:\n"
    "  name-matched (a business office by the name with its address). Read by\n"
    "  an earlier edition: old-name (a former municipality or ward name, read\n"
    "  as today's) and retired-code (a postal code only an earlier edition had:\n"
    "  today's records for its last address, its code decided only where\n"
    "  today's data decides that address).\n"
    "\n"
    "  The level says how far the data took the text: code (the text is a\n"
    "  postal code), retired (the text is a retired postal code), business (a\n"
    "  business office's own code), building (a floor\n"
    "  of a building with codes of its own), chome, banchi, town, city,\n"
    "  prefecture, or none (nothing read).\n"
    "\n"
    "  With --csv, every record is written byte for byte as it was, in the same\n"
    "  order and encoding (a byte-order mark kept), with the added cells after a\n"
    "  comma and then the record's own line ending; an added cell is quoted\n"
    "  only when its text needs it. A record whose cell decides no code gets\n"
    "  empty cells but for level, candidates, reasons and normalized. A record\n"
    "  that cannot be read\n"
    "  (more or fewer cells than the first record, a quote left open, a cell\n"
    "  over 1 MB, bytes that are not text) is named on standard error by its\n"
    "  record and line number and written back as it was, with nothing added;\n"
    "  the records after it go on, unless --strict. Memory stays the same\n"
    "  however long the list.\n"
    "\n"
    "Input:\n"
    "  Lines end in LF, CR LF or a lone CR (old Macintosh files); a UTF-8\n"
    "  byte-order mark at the start of a line is skipped. Bytes that are not\n"
    "  UTF-8 are read as U+FFFD, never fatal. An empty line answers none, and\n"
    "  so does a line longer than 10,000 characters, without being read (its\n"
    "  input column holds its first 10,000 characters). Each answer is written\n"
    "  before the next line is awaited, so a terminal or a program that gives\n"
    "  one line at a time gets its answer at once; a file or a pipe that keeps\n"
    "  up is answered in large blocks.\n"
    "\n"
    "Exit status: 0 when every query was answered (with --csv, every record\n"
    "converted), 1 when the database cannot be used (the message names the file),\n"
    "the input cannot be read or the output written, a record of the list could\n"
    "not be read or the list is empty, 2 for wrong arguments or an output that is\n"
    "the input or the database.\n";

constexpr const char* kJapanese = R"(使い方: telmaro-lookup [--db FILE] [--json] [--numbers FORM] [-o FILE] [TEXT...]
または: telmaro-lookup [--db FILE] --csv [CSV-OPTION...] [--output FILE] [FILE]

住所の郵便番号、または郵便番号のレコードを、TELMARO の郵便番号データベースから
探します。住所は、人が書くとおりに丸ごと読みます
(東京都新宿区西新宿2-8-1、札幌市中央区大通西25丁目3-1、〒160-0023 ... など)。
TEXT の一つずつが問い合わせです。TEXT がないときは、標準入力の一行ずつが
問い合わせです。オプションと引数は、どの順に並べてもかまいません。
どの問い合わせにも、問い合わせの順に、ちょうど一行の答えを返します。
住所の前や後に書いた名称 (東京都庁 東京都新宿区西新宿2-8-1) は、その住所の
事業所の名前と照らし合わせます。名前と住所がともに合う事業所には、
その事業所の個別の郵便番号を答えます。
データベースが日本郵便の以前の版を持つとき (同梱のものは持ちます) は、以前の
市区町村名や区の名前で書いた住所 (静岡県浜松市中区...、兵庫県篠山市...) を
今の名前で読み、以前の版にだけあった郵便番号には、その番号が最後に指していた
住所の今のレコードを答えます。
--csv のときは一覧全体を読み、CSV ファイルの各レコードに、
その住所または郵便番号のセルの郵便番号と住所を加えます。

オプション:
  --db FILE  読むデータベース。指定しないときは、telmaro が使うものです:
             設定ファイル TELMARO.INI が示す場所、なければプログラムの隣の
             TELMARO.MDB、インストールされたものでは $XDG_DATA_HOME/telmaro/
             (既定は ~/.local/share/telmaro/)、次にプログラムの bin フォルダーの
             隣の share/telmaro/ です。設定ファイルは読むだけで、書きません。
  --json     タブ区切りの列の代わりに、JSON Lines (下記) を書きます
  --numbers FORM
             ascii または wide: 正規化した住所の丁目と番地を ASCII で書くか
             (2丁目8-1)、既定のとおり日本郵便の書き方で書くか (２丁目８－１)
  -o, --output FILE
             標準出力の代わりに FILE に書きます。FILE の隣に一時的な名前で書き、
             出力がすべて書けたとき (すべての答え、--csv ではすべてのレコード)
             にだけ FILE の名前に変えるので、読んでいる一覧そのものを FILE に
             できます。失敗したり途中で止まったりしたときは、FILE は元の
             ままです。
             読んでいるファイルへの「> FILE」は受け付けません (シェルは
             プログラムが始まる前にそのファイルを空にします)。そのときは
             --output FILE を使ってください。
  --help     この説明を表示して終わります
  --version  版を表示して終わります

CSV のオプション (--csv とともに):
  --csv      FILE から CSV を読み (FILE がないときや「-」のときは標準入力)、
             セルを加えて標準出力に書きます
  --column N
             住所または郵便番号のあるセル (1 から数えます)。指定しないときは、
             最初の 100 レコードのうち最も多くが住所か郵便番号として読めるセル
  --name-column N
             住所にある施設 (会社、学校、役所など) の名称のあるセル
             (1 から数えます)。住所とともに読み、名前と住所がともに合う
             事業所には、その事業所の個別の郵便番号を答えます。指定しない
             ときは、名称を読みません
  --header   最初のレコードを見出しとして残し、その後に加える項目の名前
             (郵便番号、住所、判定 ...) を付けます
  --add FIELDS
             加えるセル。code (0640820)、code-hyphen (064-0820)、
             address (注記を除いた都道府県、市区町村、町域)、prefecture、city、
             town、business (郵便番号が事業所のものであるときの事業所名)、
             kana、level、candidates (候補の数)、reasons (郵便番号を
             決めなかった理由など。下記)、normalized (一つの決まった書き方の
             住所)、history (そのセルを読んだ以前の名前か廃止された郵便番号と、
             それがあった最後の版の日付: 浜松市中区 2023-10-23) を、コンマで
             区切って並べます。既定は code-hyphen,address,level です
  --encoding auto|utf-8|cp932
             入力の文字コード: UTF-8 (バイト順マークの有無を問いません)、
             コードページ 932 (日本の表計算ソフトが CSV を保存する Shift_JIS)、
             または入力から見分ける auto (既定) です
  --strict   読めないレコードがあれば、そこで止まります

出力:
  --json がないときは、問い合わせ一つにつきタブ区切りの 10 列の一行です:
  入力、レベル、郵便番号 (7 桁。データが決めないときは空)、都道府県、
  市区町村、町域、注記、候補の数、理由 (名前をコンマでつないだもの)、
  読んだ部分の後にあるもの。四つの名前の列は、決まった郵便番号の
  レコードを示します (注記の列には （２０～２８丁目） のような注記か、
  事業所の名前)。郵便番号が決まらないときは、すべての候補に共通する部分
  (いくつものレコードがある町域の市区町村など) だけを示し、残りは空です。
  列の中のタブ、改行などの制御文字は空白一つとして書くので、列と行は
  崩れません。--json はすべての文字をそのまま残します。

  --json のときは、問い合わせ一つにつき一つのオブジェクトです:
    {"input": "...", "level": "chome", "code": "0640820",
     "read": {"prefecture": "北海道", "city": "札幌市中央区",
              "town": "大通西", "chome": "２５丁目", "rest": "3-1",
              "code": null, "code_disagrees": false},
     "candidates": [{"code": "0640820", "prefecture": "北海道",
                     "city": "札幌市中央区", "town": "大通西",
                     "note": "（２０～２８丁目）", "business": null}],
     "reasons": [], "normalized": "北海道札幌市中央区大通西２５丁目３－１",
     "history": null}
  (実際は一行)。データが郵便番号を決めないとき "code" は null です。
  "read" はテキストの読み方で、各部分はデータベースの書き方のとおり
  (テキストになければ "") です。テキストに書かれた郵便番号 (なければ null)
  と、住所がそれと食い違うかどうかも示します。候補はよいものから順に並び、
  "business" は事業所の名前 (町域のレコードでは null) です。"normalized" は
  一つの決まった書き方の住所 (データの書き方の都道府県、市区町村、町域、
  日本郵便の書き方の丁目と番地、その後は書かれたとおり) で、町域を確かに
  読めなかったときは "" です。"history" は、以前の版にあったもので読んだ
  ときのほかは null です。以前の名前は {"kind": "old-name", "written":
  "浜松市中区", "today": "浜松市中央区", "last_edition": "2023-10-23"}、
  廃止された郵便番号は {"kind": "retired-code", "written": "0038577",
  "last_address": "...", "last_edition": "2025-11-26"} です。

  理由は、データが郵便番号を決められなかったわけや、確かめたほうがよいわけを
  示します: town-not-found (郵便番号は市区町村の「以下に掲載がない場合」)、
  near-town、several-places、town-elsewhere、municipality-missing、
  near-municipality、code-disagrees、chome-outside-notes、
  banchi-outside-notes、numbers-needed、unread-note、text-after-address、
  several-offices (その名称の事業所がその住所にいくつもあって郵便番号が
  一つに決まらないため、町域の郵便番号)。郵便番号を決めたわけも示します:
  name-matched (住所とともに書いた名称で事業所に決めた)。以前の版で読んだ
  わけも示します: old-name (以前の市区町村名や区の名前を今の名前で読んだ)、
  retired-code (以前の版にだけあった郵便番号。最後に指していた住所の今の
  レコードを示し、今のデータがその住所の番号を決めるときだけ決めます)。

  レベルは、データがテキストをどこまで読めたかを示します: code (テキストが
  郵便番号)、retired (テキストが廃止された郵便番号)、business (事業所の個別の番号)、building (専用の番号を持つ
  建物の階)、chome、banchi、town、city、prefecture、none (何も読めない)。

  --csv のときは、どのレコードも元のとおりバイト単位で、同じ順序と文字コード
  (バイト順マークも) で書き、その後にコンマと加えるセル、そしてレコード自身の
  改行を書きます。加えるセルは、必要なときだけ引用符で囲みます。郵便番号が
  決まらないレコードには、level、candidates、reasons、normalized のほかは
  空のセルを加えます。
  読めないレコード (列の数が最初のレコードと違う、引用符が閉じていない、
  1 MB を超えるセルがある、文字でないバイトがある) は、レコード番号と行番号を
  標準エラー出力に示し、何も加えずに元のとおり書きます。--strict がなければ、
  その後のレコードも続けます。一覧がどれほど長くても、使うメモリは同じです。

入力:
  行の終わりは LF、CR LF、または CR だけ (古い Macintosh のファイル) です。
  行頭の UTF-8 のバイト順マークは読み飛ばします。UTF-8 でないバイトは
  U+FFFD として読み、エラーにはしません。空の行と、10,000 文字を超える行は、
  読まずに none と答えます (その入力の列は最初の 10,000 文字です)。
  答えは次の行を待つ前に書くので、端末や一行ずつ渡すプログラムはすぐに
  答えを受け取れます。追いつくファイルやパイプには、大きなまとまりで答えます。

終了ステータス: すべての問い合わせに答えたとき (--csv では、すべてのレコードを
変換したとき) は 0、データベースが使えないとき (メッセージがファイルを
示します)、入力が読めないか出力が書けないとき、一覧に読めないレコードが
あるか一覧が空のときは 1、引数が誤っているか、出力が入力またはデータベース
であるときは 2 です。
)";

}  // namespace

const char* helpText(MessageLanguage language) { return language == MessageLanguage::Japanese ? kJapanese : kEnglish; }

}  // namespace telmaro::lookup
