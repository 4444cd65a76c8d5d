// The help text: the 89 lines, then the section after them. Blanks are exact: "　" is U+3000,
// " " is U+0020. The 89 lines keep their places and their layout; what has changed since they
// were written (the database file, where the data comes from, how a row is picked, what the
// search box takes) is told in place. The half-width full stop "｡" (U+FF61) stands in lines 15, 19 and 20; every
// other full stop is "。" (U+3002).
#include "ui/HelpText.h"

#include <iterator>

namespace telmaro {
namespace {

constexpr QStringView kHelpLines[] = {
    u"TELMARO の説明",
    u" ",
    u" 1.郵便番号データは「TELMARO.MDB」（SQLite のファイル）を使用します。",
    u"　 日本郵便の郵便番号データから telmaro-mkdb で作成できます。",
    u"　 この画面の「郵便番号データを更新」で 最新のデータに更新することもできます。",
    u"　",
    u" 2.画面構成",
    u"   ・上部　：検索条件を指定します。",
    u"   ・中央部：検索結果一覧を表示します。",
    u"   ・下部　：検索結果一覧内の１行をクリックすると クリップボードにコピーできる郵便番号や",
    u"   　　　　　住所を表示します。　（行のどの部分をクリックしても その行を選択します。）",
    u"　",
    u" 3.操作概要",
    u"   ・検索条件の指定方法は２種類あります。",
    u"     (1)「①都道府県」「②市町村」を選択し「③検索」で検索結果の一覧を表示します｡ ",  // "｡" is U+FF61; ends in one U+0020
    u"　       （もし「④ローマ字入力 … 」項目に入力があっても無視します）",
    u"　",
    u"     (2)「④ローマ字入力 または 郵便番号入力で 町域名を検索」に 町域名や住所を入力し",
    u"        「⑤検索」で検索結果の一覧を表示します｡　（英字はカナに変換します）",  // "｡" is U+FF61
    u"         あるいは　３桁以上の郵便番号を入力し「⑤検索」で検索結果の一覧を表示します｡",  // "｡" is U+FF61
    u"      　・入力中に「Enter」を押すと「⑤検索」を押下と同様に検索を開始します。",
    u"      　・上記（１）で選択されている条件も使用します",
    u"　",
    u"   ・検索結果一覧の操作",
    u"     (1) 検索結果一覧の上部にあるボタンでその列の内容を昇順に並び変えします。",
    u"         左端の「選択/入力順」の並び順は 日本郵便から提供されるデータの順番です。",
    u"         なお　その値は 「TELMARO.MDB」を作成したとき連番を振っていますので 特定の",
    u"         意味を持ちません。",
    u"　",
    u"     (2) 検索結果一覧から 目的の１行を選択するときは その行のどこかをクリックして",
    u"         ください。選択されたものの内容が 下部の各表示項目に表示されます。",
    u"　",
    u"   ・各表示項目の操作",
    u"     ＜表示項目＞",
    u"       郵便番号　　：半角数字,半角数字(ハイフンあり）,全角数字,全角数字(ハイフンあり）",
    u"       市町村コード：半角数字",
    u"       都道府県名　：漢字、ｶﾅ",
    u"       漢字住所　　：市町村名 と 町域名",
    u"       　　　　　　：市町村名 と 空白 と 町域名",
    u"       　　　　　　：都道府県名 と 空白 と 市町村名 と 町域名",
    u"       カナ住所　　：市町村名 と 町域名",
    u"       　　　　　　：市町村名 と 空白 と 町域名",
    u"       　　　　　　：都道府県名 と 空白 と 市町村名 と 町域名",
    u"　",
    u"     (1)表示項目をクリックする（クリップボードにコピーします）",
    u"　      コピーされたときは 文字の色が短時間　黄色に変わります",
    u"　",
    u"     (2)EXCEL,WORDなどの画面の入力したい場所で ペーストできます。",
    u"　",
    u"　",
    u" 4.検索の操作について",
    u"　　(1)「①都道府県」検索操作",
    u"   　「①都道府県」を選択すると「②市町村」に市町村が表示されます。",
    u"   　「②市町村」を選択し「③検索」で 該当市町村が検索結果一覧に表示されます。",
    u"　",
    u"　　(2)「④町域名(ローマ字入力) または 郵便番号で検索」検索操作詳細",
    u"   　「④町域名(ローマ字入力) または 郵便番号で検索」について",
    u"     ・この入力欄では IME を使わずに入力します（かなや漢字は 貼り付けできます）。",
    u"     ・入力できる情報は",
    u"       － 郵便番号　：先頭から３桁が数字の場合 郵便番号として検索します。",
    u"       － 上記以外の場合「町域名カナ」を検索します（漢字は 町域名や住所を検索します）。",
    u"          後述の「⑥検索条件」の設定により検索のされ方が変わります。",
    u"     ・ローマ字は 英字で入力してください。",
    u"       － 入力していくと カナに変換できる状態になったときに　入力欄の上の部分に",
    u"          カナが表示されます。",
    u"     ・入力が終了した場合",
    u"       － 「改行」（ENTER)で検索が行われます。",
    u"           あるいは「⑤検索」で検索が行われます。",
    u"　",
    u"　  (3)「⑥検索条件」について",
    u"     ・「完全一致」",
    u"       － 上記で入力した 検索文字と同じものが検索されます。",
    u"     ・「先頭部分一致」",
    u"       － 上記で入力した 検索文字が 先頭から含まれるものが検索されます。",
    u"     ・「部分一致」",
    u"       － 上記で入力した 検索文字が どこかに含まれるものが検索されます。",
    u"　",
    u"　  (4)「①都道府県」が指定されていた場合",
    u"       － 「全県」の場合は 全ての都道府県が検索対象となります。",
    u"       － 特定の都道府県が選択されていた場合は その都道府県のみが検索対象となります。",
    u"          このとき「②市町村」のプルダウンがセットされますので 「②市町村」の選択が",
    u"          できるようになります。",
    u"　",
    u"　  (5)「②市町村」が指定されていた場合",
    u"       － 「市町村を選択してください」の場合は 全ての都道府県 あるいは 特定の都道府県が",
    u"          検索対象となります。",
    u"       － 特定の市町村が選択されていた場合は その市町村のみが検索対象となります。",
    u"　",
    u"　",
};
static_assert(std::size(kHelpLines) == 89);

// The section after them, one part for each thing it tells; each part after the first begins
// with its blank line, and each numbered heading takes the next number.

// What the search box takes besides romaji and postal codes.
constexpr QStringView kSearchBoxPart[] = {
    u" 5.検索欄に入力できるもの",
    u"   ・「④町域名(ローマ字入力)または郵便番号で検索」の入力欄には 次のものを入力できます。",
    u"     (1) ローマ字　：入力していくと カナに変換して 入力欄の上の部分に表示します。",
    u"     (2) かな　　　：ひらがな、全角カタカナ、半角カタカナの どれでも入力できます。",
    u"     (3) 郵便番号　：1600022、160-0022、１６０－００２２、〒160-0022 のような書き方で",
    u"                     入力できます。３桁以上の数字で 先頭が一致する郵便番号を検索します。",
    u"                     ７桁の郵便番号が１件だけのときは その行を選んで 下に表示します。",
};

// Kanji names, and the addresses people copy from letters and lists, down to the chome, block,
// building and floor.
constexpr QStringView kKanjiPart[] = {
    u"     (4) 漢字　　　：町域名を漢字で検索します。「⑥検索条件」の設定も使用します。",
    u"                     「東京都新宿区西新宿」「新宿区西新宿」のように 都道府県名や",
    u"                     市区町村名から始まる住所も入力できます。",
    u"                     「札幌市中央区大通西25丁目3-1」のように 丁目、番地、ビル名や階まで",
    u"                     書いた住所は その住所の郵便番号の候補を先頭に並べます。郵便番号が",
    u"                     １つに決まるときは その行を選んで 下に表示します。決まらないときは",
    u"                     どの行も選びません。候補の中から 正しい行をクリックしてください。",
};

// The data refresh, from Label1's context menu and from this window's button.
constexpr QStringView kRefreshPart[] = {
    u"　",
    u" 6.郵便番号データの更新",
    u"   ・日本郵便は 郵便番号データを毎月更新しています。",
    u"   ・右上の「TELMARO (Ver …)」を右クリックして「郵便番号データを更新...」を選ぶか",
    u"     この画面の「郵便番号データを更新」を押すと 最新のデータを取り込みます。",
    u"   ・取り込みの間も 今までのデータで検索できます。「中止」で取り込みをやめたときは",
    u"     データは元のままです。",
};

// What the window's title shows.
constexpr QStringView kTitlePart[] = {
    u"　",
    u" 7.画面の題名",
    u"   ・画面の題名には 使用中の郵便番号データの版（日本郵便の公開日）を表示します。",
    u"       例：TELMARO  郵便番号データ 2026年5月26日版",
    u"   ・データのファイルが入れ替わったときは 次の検索で題名も変わります。",
    u"   ・データの版が３か月より古くなると 題名の終わりに「（3か月以上前のデータです）」と",
    u"     表示します。上記 6. の方法で データを更新してください。",
};

// The batch window 一括変換 and where it is reached.
constexpr QStringView kBatchPart[] = {
    u"　",
    u" 8.一括変換（一覧にまとめて郵便番号を付ける）",
    u"   ・「④町域名(ローマ字入力)または郵便番号で検索」の入力欄か 右上の「TELMARO (Ver …)」を",
    u"     右クリックして「一括変換...」を選ぶか この画面の「一括変換」を押すと 開きます。",
    u"   ・表計算ソフトでコピーした一覧を貼り付けるか CSV ファイルを開くと 住所または郵便番号の",
    u"     列に 郵便番号と住所を付けます。候補が複数ある行は ダブルクリックで選べます。",
    u"   ・結果は コピーして表計算ソフトに貼り付けるか CSV ファイルに保存できます。",
};

const std::span<const QStringView> kGuideParts[] = {kSearchBoxPart, kKanjiPart, kRefreshPart, kTitlePart, kBatchPart};

}  // namespace

std::span<const QStringView> helpLines() { return kHelpLines; }

std::vector<QStringView> guideLines() {
  std::vector<QStringView> lines;
  for (std::span<const QStringView> part : kGuideParts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

}  // namespace telmaro
