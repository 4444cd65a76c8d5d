// The text of telmaro-mkdb --help, in English and in Japanese. The English one is also the
// source of the manual page (help2man).
#include "mkdb/MkdbCommand.h"

namespace telmaro::mkdb {
namespace {

constexpr const char* kEnglish =
    "Usage: telmaro-mkdb [--force] [--edition YYYY-MM-DD] [--history DIR] OUTPUT KEN_ALL [JIGYOSYO]\n"
    "  or:  telmaro-mkdb --download [--base-url URL] [--history DIR] [--machine-progress] OUTPUT\n"
    "  or:  telmaro-mkdb --info FILE\n"
    "\n"
    "Builds the postal database OUTPUT (TELMARO.MDB, an SQLite file that telmaro reads) from\n"
    "Japan Post's published postal-code data. Options may come before, between or after the\n"
    "files; the files keep their order.\n"
    "\n"
    "  KEN_ALL    the town-area data: ken_all.zip as downloaded, or the KEN_ALL.CSV inside it\n"
    "             (Shift_JIS); the UTF-8 edition utf_ken_all.zip / utf_ken_all.csv also serves\n"
    "  JIGYOSYO   the business-office data (optional): jigyosyo.zip or JIGYOSYO.CSV\n"
    "\n"
    "  --force    replace OUTPUT when it exists and is an SQLite database (no other file)\n"
    "  --edition YYYY-MM-DD\n"
    "             the data's edition as the database records it; without it, the newest\n"
    "             modification date of the CSV files inside the archives (of a bare CSV file,\n"
    "             the file's own date)\n"
    "  --history DIR\n"
    "             read Japan Post's archives of earlier editions in the folder DIR (ken_all.zip or\n"
    "             utf_ken_all.zip and jigyosyo.zip of any month, or their CSV files; the CSV\n"
    "             entries' dates, or dates YYYY-MM-DD in the file names, tell the editions) and\n"
    "             record what they had that today's data lacks: former municipality and ward\n"
    "             names with the names that replaced them, former town names, and retired postal\n"
    "             codes with their last address and today's code for it where the data decides\n"
    "             one; a file that cannot be read is named and skipped\n"
    "  --download\n"
    "             download Japan Post's current files (utf/zip/utf_ken_all.zip, or\n"
    "             kogaki/zip/ken_all.zip when that is not served, and office/zip/jigyosyo.zip,\n"
    "             under https://www.post.japanpost.jp/service/search/zipcode/download/), check\n"
    "             them, build a new database and put it in place of OUTPUT (no --force needed;\n"
    "             an existing OUTPUT is replaced only when it is an SQLite database), then show\n"
    "             what changed: the old and new editions, and the records added, removed and\n"
    "             changed in each prefecture; what the old database had that the new edition\n"
    "             lacks, and the history it held, go into the new one's history (OUTPUT is\n"
    "             the one file named)\n"
    "  --base-url URL\n"
    "             download from the folder URL (a mirror) instead of Japan Post's; https, or\n"
    "             plain http from this machine only (127.0.0.1, ::1, localhost)\n"
    "  --machine-progress\n"
    "             with --download, report progress on stdout as lines\n"
    "             \"PROGRESS <stage> <done> <total>\", stage ken_all or jigyosyo (bytes, total 0\n"
    "             when the server gives no length) or build (rows read, total 0), at most about\n"
    "             ten a second; and, before failing for want of room, \"FAILED disk-full\n"
    "             <folder>\"\n"
    "  --info FILE\n"
    "             show what the database FILE was built from: its edition, when and by which\n"
    "             builder, the record counts, and each source file's name, size and SHA-256\n"
    "             (\"edition unknown\" for a database made without this record), then the\n"
    "             earlier editions its history holds\n"
    "  --help     show this text\n"
    "\n"
    "The database is written to a temporary file beside OUTPUT and renamed to OUTPUT only when\n"
    "complete, so a failed or interrupted build leaves OUTPUT as it was; temporary files left by\n"
    "killed builds are removed by the next one. Before the rename, unfinished changes of the old\n"
    "OUTPUT (its OUTPUT-journal or OUTPUT-wal) are folded into it, so that they never meet the\n"
    "new file; an OUTPUT that another program is writing is not replaced. The new file is in\n"
    "rollback-journal (DELETE) mode. From an archive the entry KEN_ALL.CSV,\n"
    "UTF_KEN_ALL.CSV or JIGYOSYO.CSV is taken (any case, any folder). An output that is one of\n"
    "the inputs is refused. A malformed input stops the build with a message naming the file and\n"
    "the line. On a terminal the rows read so far are shown, and a download's progress as a bar.\n"
    "\n"
    "Downloads verify the server's TLS certificate, follow redirects only to https addresses,\n"
    "give up when no connection is made within 30 seconds, the server sends nothing for 60\n"
    "seconds or less than 1 KB a second on average over any 60 seconds, or all of them together\n"
    "take more than 15 minutes, and take at most 64 MB a file. An answer that is not the zip\n"
    "archive expected (an HTML page, a cut-short file, an archive without the CSV file) is\n"
    "refused, naming the address and what came back. Downloads go to a temporary folder beside\n"
    "OUTPUT (OUTPUT.tmp-XXXXXX) that is removed at the end, also when the command is interrupted\n"
    "(SIGINT, SIGTERM); one left by a killed command is removed by the next.\n"
    "\n"
    "Exit status: 0 on success, 1 when the build or download failed (the last line on stderr\n"
    "says why), 2 for wrong arguments.\n";

constexpr const char* kJapanese = R"(使い方: telmaro-mkdb [--force] [--edition YYYY-MM-DD] [--history DIR] OUTPUT KEN_ALL [JIGYOSYO]
または: telmaro-mkdb --download [--base-url URL] [--history DIR] [--machine-progress] OUTPUT
または: telmaro-mkdb --info FILE

日本郵便が公開する郵便番号データから、郵便番号データベース OUTPUT
(TELMARO.MDB。telmaro が読む SQLite のファイル) を作ります。オプションは
ファイルの前にも、間にも、後にも置けます。ファイルは並べた順に読みます。

  KEN_ALL    町域のデータ: ダウンロードした ken_all.zip、またはその中の
             KEN_ALL.CSV (Shift_JIS)。UTF-8 版の utf_ken_all.zip /
             utf_ken_all.csv も使えます
  JIGYOSYO   事業所のデータ (省略可): jigyosyo.zip または JIGYOSYO.CSV

  --force    OUTPUT があり、それが SQLite のデータベースであるときは置き換え
             ます (ほかのファイルは置き換えません)
  --edition YYYY-MM-DD
             データベースに記録するデータの版。指定しないときは、アーカイブの
             中の CSV ファイルの最も新しい更新日 (CSV ファイルを直接渡したとき
             は、そのファイルの日付) です
  --history DIR
             フォルダー DIR にある日本郵便の以前の版のアーカイブ (いつの月の
             ken_all.zip、utf_ken_all.zip、jigyosyo.zip でも、その CSV ファイル
             でもよい。版は CSV の日付か、ファイル名の YYYY-MM-DD の日付で決まり
             ます) を読み、今のデータにないものを記録します: 以前の市区町村名と
             区名とそれに代わった名前、以前の町域名、廃止された郵便番号とその
             最後の住所、そしてデータがその住所の今の郵便番号を決めるときは
             その番号。読めないファイルは名前を示して飛ばします
  --download
             日本郵便の最新のファイル
             (https://www.post.japanpost.jp/service/search/zipcode/download/
             の下の utf/zip/utf_ken_all.zip、それがないときは
             kogaki/zip/ken_all.zip、そして office/zip/jigyosyo.zip) を
             ダウンロードして確かめ、新しいデータベースを作って OUTPUT と
             置き換え (--force は不要。既存の OUTPUT は SQLite のデータベース
             であるときだけ置き換えます)、変わったところ (新旧の版と、都道府県
             ごとに追加、削除、変更されたレコードの数) を表示します。古い
             データベースにあって新しい版にないものと、古いデータベースが
             持っていた履歴は、新しいデータベースの履歴に引き継がれます
             (OUTPUT は、ただ一つ名前を挙げたファイルです)
  --base-url URL
             日本郵便の代わりに、フォルダー URL (ミラー) からダウンロード
             します。https、またはこのコンピューター (127.0.0.1、::1、
             localhost) からだけは http も使えます
  --machine-progress
             --download とともに、進み具合を標準出力に
             "PROGRESS <stage> <done> <total>" の行で知らせます。stage は
             ken_all か jigyosyo (バイト数。サーバーが長さを示さないときは
             total が 0)、または build (読んだ行数。total は 0) で、多くても
             1 秒に 10 回ほどです。空き容量が足りずに失敗する前には
             "FAILED disk-full <folder>" を書きます
  --info FILE
             データベース FILE が何から作られたかを表示します: 版、いつ、どの
             版のビルダーで作られたか、レコード数、元の各ファイルの名前、
             大きさ、SHA-256 (この記録なしに作られたデータベースでは
             "edition unknown")、そしてその履歴が持つ以前の版
  --help     この説明を表示します

データベースは OUTPUT の隣の一時ファイルに書き、完成してから OUTPUT の
名前に変えます。そのため、失敗したり中断したりした作成では、OUTPUT は元の
ままです。強制終了された作成が残した一時ファイルは、次の作成が消します。
名前を変える前に、古い OUTPUT の書きかけの変更 (OUTPUT-journal または
OUTPUT-wal) を古いファイルに取り込み、新しいファイルに触れないように
します。ほかのプログラムが書いている OUTPUT は置き換えません。新しい
ファイルはロールバックジャーナル (DELETE) モードです。アーカイブからは
KEN_ALL.CSV、UTF_KEN_ALL.CSV または JIGYOSYO.CSV という項目を取り出します
(大文字小文字を問わず、どのフォルダーにあってもかまいません)。入力のどれか
と同じ出力は受け付けません。形の誤った入力は、ファイルと行を示して作成を
止めます。端末では、それまでに読んだ行数と、ダウンロードの進み具合を
バーで示します。

ダウンロードでは、サーバーの TLS 証明書を確かめ、https のアドレスへの
リダイレクトだけに従います。30 秒以内につながらないとき、サーバーが 60 秒
何も送らないとき、どの 60 秒をとっても平均で 1 秒に 1 KB に満たないとき、
すべてを合わせて 15 分を超えるときはあきらめ、1 ファイル 64 MB までしか
受け取りません。期待した zip アーカイブでない応答 (HTML のページ、途中で
切れたファイル、CSV ファイルのないアーカイブ) は、アドレスと届いたものを
示して受け付けません。ダウンロードしたものは OUTPUT の隣の一時フォルダー
(OUTPUT.tmp-XXXXXX) に置き、最後に消します。コマンドが中断されたとき
(SIGINT、SIGTERM) も消し、強制終了されたコマンドが残したものは次の
コマンドが消します。

終了ステータス: 成功したときは 0、作成またはダウンロードに失敗したときは 1
(標準エラー出力の最後の行が理由を示します)、引数が誤っているときは 2 です。
)";

}  // namespace

const char* mkdbHelpText(MessageLanguage language) {
  return language == MessageLanguage::Japanese ? kJapanese : kEnglish;
}

}  // namespace telmaro::mkdb
