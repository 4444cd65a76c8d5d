// The variant kanji of place names, as data: each row one character and the forms that stand
// for it, the first the one they are compared as. Folded names compare a form as its row's first
// character; answers keep the database's own text.
//
// Sources: the traditional forms (旧字体) that the 常用漢字表 (内閣告示第二号, 2010) gives in
// brackets beside its characters, the variants of the 人名用漢字 (戸籍法施行規則 別表第二 二), and,
// for the variants of place and family names that neither lists (髙 﨑 嵜 邉 嶋 嶌 冨 槇 檮 籠 舘
// 埜 …), the Unicode Han database's kZVariant and kSemanticVariant pairs. A row may be extended;
// a character must stand in one row only (the table test says so).
#include "address/AddressFold.h"

#include <array>

namespace telmaro::address {

const std::vector<std::u16string_view>& variantKanjiRows() {
  static const std::vector<std::u16string_view> rows = {
      // the pairs place names use most
      u"恵惠", u"梼檮", u"曽曾", u"滝瀧", u"沢澤", u"辺邊邉", u"斎齋齊斉", u"高髙", u"崎﨑嵜碕", u"徳德",
      u"槙槇", u"島嶋嶌", u"富冨", u"広廣", u"竜龍", u"国國", u"条條", u"浜濱", u"桜櫻", u"篭籠",
      u"真眞", u"渕淵", u"館舘", u"峰峯", u"薮藪", u"芦蘆", u"野埜", u"岳嶽", u"穂穗", u"亀龜",
      u"弥彌", u"祢禰", u"桧檜", u"柳栁", u"鴎鷗", u"剣劍劔剱", u"遥遙", u"煕熙", u"冲沖",
      // the 常用漢字表's traditional forms
      u"会會", u"万萬", u"寿壽", u"増增", u"礼禮", u"蛍螢", u"黒黑", u"円圓", u"実實", u"浅淺",
      u"駅驛", u"県縣", u"豊豐", u"渋澁", u"双雙", u"鉄鐵", u"栄榮", u"塩鹽", u"恒恆", u"稲稻",
      u"総總", u"来來", u"峡峽", u"当當", u"学學", u"荘莊", u"関關", u"鶏雞", u"径徑", u"経經",
      u"横橫", u"応應", u"鉱鑛", u"気氣", u"蔵藏", u"霊靈", u"厳嚴", u"宝寶", u"与與", u"両兩",
      u"乗乘", u"仏佛", u"伝傳", u"児兒", u"写寫", u"処處", u"労勞", u"区區", u"医醫", u"参參",
      u"台臺", u"図圖", u"団團", u"売賣", u"変變", u"奥奧", u"将將", u"属屬", u"帯帶", u"庁廳",
      u"弁辨瓣辯", u"従從", u"戦戰", u"拝拜", u"挙擧", u"数數", u"断斷", u"旧舊", u"昼晝", u"楽樂",
      u"様樣", u"権權", u"欧歐", u"歯齒", u"歴歷", u"残殘", u"浄淨", u"渓溪", u"温溫", u"満滿",
      u"焼燒", u"独獨", u"猟獵", u"画畫", u"畳疊", u"発發", u"禅禪", u"穏穩", u"粋粹", u"続續",
      u"緑綠", u"縄繩", u"聴聽", u"脳腦", u"舎舍", u"芸藝", u"茎莖", u"虫蟲", u"蚕蠶", u"衛衞",
      u"装裝", u"覚覺", u"観觀", u"訳譯", u"証證", u"読讀", u"譲讓", u"賛贊", u"転轉", u"軽輕",
      u"辞辭", u"遅遲", u"郷鄕", u"釈釋", u"録錄", u"鎮鎭", u"険險", u"隠隱", u"雑雜", u"静靜",
      u"頼賴", u"顕顯", u"駆驅", u"験驗", u"麦麥", u"黙默", u"晩晚", u"桑桒", u"壱壹", u"弐貳",
  };
  return rows;
}

}  // namespace telmaro::address
