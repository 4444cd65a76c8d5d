// The texts of telmaro-server --help, in English (also the source of the manual page) and in
// Japanese.
#include "server/ServerCommand.h"

namespace telmaro::server {
namespace {

constexpr const char* kEnglish =
    "Usage: telmaro-server [--db FILE] [--listen ADDR:PORT] [--allow-origin ORIGIN]... [--threads N] [--max-connections N]\n"
    "Serves TELMARO's postal-code and address look-up over HTTP: a JSON API and a web page in Japanese.\n"
    "\n"
    "  --db FILE              the database to answer from; without it, the one telmaro-lookup would use\n"
    "                         (where the window's settings file TELMARO.INI says, else TELMARO.MDB beside\n"
    "                         the program or, installed, ~/.local/share/telmaro/ and then share/telmaro/)\n"
    "  --listen ADDR:PORT     the address and port to listen on (default 127.0.0.1:8080, loopback only;\n"
    "                         [::1]:8080 for IPv6, 0.0.0.0:8080 for every IPv4 address)\n"
    "  --allow-origin ORIGIN  let web pages of ORIGIN (https://forms.example.jp, or * for any) call the API\n"
    "                         from a browser (CORS); may be given several times. Without it, no CORS headers\n"
    "  --threads N            threads that answer requests (default: one a processor core, at most 16)\n"
    "  --max-connections N    connections open at once (default 512); one more is answered 503 and closed\n"
    "  --help                 show this help and exit\n"
    "  --version              show the version and exit\n"
    "\n"
    "What it serves:\n"
    "  GET  /                         the web page: search by address, postal code or kana, and a form that\n"
    "                                 fills in its address from a postal code, with its code to copy\n"
    "  GET  /api/v1/lookup?q=TEXT     the JSON object telmaro-lookup --json writes for TEXT\n"
    "  POST /api/v1/lookup            a text/plain body of one query a line (up to 100,000 lines): their\n"
    "                                 answers as JSON Lines (application/x-ndjson), in order\n"
    "  GET  /api/search?zipcode=NNNNNNN[&limit=N][&callback=NAME]\n"
    "                                 the answer of zipcloud's postal-code API for the same parameters\n"
    "  GET  /api/v1/info              the data's edition, its record count, the history's editions and the\n"
    "                                 SHA-256 of the files it was built from\n"
    "  GET  /healthz                  {\"status\":\"ok\",...} while the server answers\n"
    "\n"
    "The database is opened read-only. When the file is replaced (a data refresh), it is read again\n"
    "without a restart; requests under way finish on the old data. The request line is limited to\n"
    "8 KiB, the headers to 16 KiB and a body to 16 MiB (414, 431, 413); a connection whose headers do\n"
    "not arrive within 15 seconds, or its body within 60, is closed. Every error is a JSON body with a\n"
    "message. Only GET and POST are answered (OPTIONS for a CORS preflight; anything else 405).\n"
    "\n"
    "Exit status: 0 when stopped by SIGINT or SIGTERM, 1 when the database cannot be used or the address\n"
    "cannot be listened on, 2 for wrong arguments.\n";

constexpr const char* kJapanese =
    "使い方: telmaro-server [--db FILE] [--listen ADDR:PORT] [--allow-origin ORIGIN]... [--threads N] [--max-connections N]\n"
    "郵便番号と住所の検索を HTTP で提供します（API と日本語のウェブページ）。\n"
    "\n"
    "  --db FILE              使うデータベース（省略時は telmaro-lookup と同じ場所を探します）\n"
    "  --listen ADDR:PORT     待ち受けるアドレスとポート（既定 127.0.0.1:8080。IPv6 は [::1]:8080）\n"
    "  --allow-origin ORIGIN  この生成元（https://forms.example.jp など、* はすべて）のウェブページからの\n"
    "                         呼び出しを CORS で許します。何度でも指定できます。既定では CORS ヘッダーを付けません\n"
    "  --threads N            要求を処理するスレッド数（既定はプロセッサのコア数、最大 16）\n"
    "  --max-connections N    同時に開いておける接続の数（既定 512。超えた接続には 503）\n"
    "  --help                 この説明を表示して終了します\n"
    "  --version              版を表示して終了します\n"
    "\n"
    "提供するもの:\n"
    "  GET  /                         日本語のウェブページ（住所・郵便番号・カナで検索、フォーム入力の例）\n"
    "  GET  /api/v1/lookup?q=TEXT     telmaro-lookup --json が TEXT について書くのと同じ JSON\n"
    "  POST /api/v1/lookup            text/plain の本文の各行（100,000 行まで）の答えを JSON Lines で\n"
    "  GET  /api/search?zipcode=NNNNNNN[&limit=N][&callback=NAME]\n"
    "                                 zipcloud の郵便番号検索 API と同じ形の答え\n"
    "  GET  /api/v1/info              データの版、件数、履歴の版、元ファイルの SHA-256\n"
    "  GET  /healthz                  動作確認\n"
    "\n"
    "データベースは読み取り専用で開きます。ファイルが置き換えられると（データ更新）再起動せずに読み直し、\n"
    "処理中の要求は古いデータのまま最後まで答えます。要求行は 8 KiB、ヘッダーは 16 KiB、本文は 16 MiB\n"
    "まで（超えると 414、431、413）。ヘッダーが 15 秒、本文が 60 秒で届かない接続は閉じます。\n"
    "終了コード: 0 正常に停止（SIGINT、SIGTERM）、1 データベースが使えない・待ち受けられない、2 引数の誤り。\n";

}  // namespace

const char* serverHelpText(MessageLanguage language) {
  return language == MessageLanguage::Japanese ? kJapanese : kEnglish;
}

}  // namespace telmaro::server
