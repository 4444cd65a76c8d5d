// The tables of what follows an address.
#include "address/AddressTail.h"

#include "address/AddressText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace telmaro::address {
namespace {

// Words that introduce a telephone or fax number (normalised: ASCII letters upper-case).
constexpr std::array<std::u16string_view, 7> kPhoneWords = {u"TEL", u"FAX", u"PHONE", u"電話", u"☎", u"℡", u"携帯"};

// Letters that stand before the digits of a block number: the ten stems (甲乙丙…), the twelve
// branches (子丑寅…, as in 瀬戸午１０番地), 第 (第４７線) and the directions (北１３番地).
constexpr std::u16string_view kLotLetters = u"甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥第東西南北";

// Words of building, floor and room names, and of a PO box.
constexpr std::array<std::u16string_view, 34> kBuildingWords = {
    u"私書箱", u"局留",
    u"ビル", u"タワー", u"マンション", u"ハイツ", u"コーポ", u"アパート", u"レジデンス", u"ハウス", u"ヒルズ",
    u"プラザ", u"スクエア", u"センター", u"テラス", u"コート", u"パレス", u"メゾン", u"荘", u"寮", u"団地",
    u"住宅", u"階", u"号室", u"号館", u"棟", u"館", u"庁舎", u"構内", u"会館", u"ホール", u"ガーデン", u"プレイス",
    u"フロア"};

bool isLatin(char16_t c) { return c >= u'A' && c <= u'Z'; }

bool isNameLetter(char16_t c) {
  return isLatin(c) || (c >= 0x3041 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || c == u'々';
}

// The digits of a telephone number at text[i], a digit 0 not after another digit or a mark:
// groups of digits joined by "-" or blanks; ten or eleven digits in all. Its end, or 0.
std::size_t phoneNumberEnd(std::u16string_view text, std::size_t i) {
  if (text[i] != u'0' || (i > 0 && (isDigit(text[i - 1]) || isMark(text[i - 1])))) return 0;
  std::size_t digits = 0, j = i;
  while (j < text.size()) {
    if (isDigit(text[j])) {
      ++digits;
    } else if (!(text[j] == u'-' || text[j] == kBreak) || j + 1 >= text.size() || !isDigit(text[j + 1])) {
      break;
    }
    ++j;
  }
  return digits == 10 || digits == 11 ? j : 0;
}

}  // namespace

std::size_t addressEnd(std::u16string_view text, std::size_t from, std::u16string* code) {
  for (std::size_t i = from; i < text.size(); ++i) {
    const char16_t c = text[i];
    // Most characters begin none of these: one look at each.
    if (c != u'〒' && c != u'0' && c != u'T' && c != u'F' && c != u'P' && c != u'電' && c != u'☎' && c != u'℡' &&
        c != u'携') {
      continue;
    }
    if (c == u'〒') {
      std::u16string digits;
      std::size_t j = i + 1;
      while (j < text.size() && digits.size() < 7) {
        if (isDigit(text[j])) {
          digits.push_back(text[j]);
        } else if (!(text[j] == u'-' || text[j] == kBreak) || digits.empty()) {
          break;
        }
        ++j;
      }
      if (digits.size() == 7 && !(j < text.size() && isDigit(text[j]))) {
        if (code) *code = digits;
        return i;
      }
      continue;
    }
    if (isDigit(c) && phoneNumberEnd(text, i)) return i;
    for (std::u16string_view word : kPhoneWords) {
      if (text.substr(i, word.size()) != word) continue;
      // HOTEL is no TEL.
      if (isLatin(word[0]) && i > 0 && isLatin(text[i - 1])) continue;
      // A number after the word, a few marks between at most (電話：０３…, TEL.03…): 日本電信電話
      // is a name.
      std::size_t j = i + word.size();
      while (j < text.size() && j < i + word.size() + 4 && !isDigit(text[j]) && !isNameLetter(text[j])) ++j;
      if (text.substr(j, 2) == u"番号") j += 2;
      while (j < text.size() && j < i + word.size() + 8 && !isDigit(text[j]) && !isNameLetter(text[j])) ++j;
      if (j >= text.size() || !isDigit(text[j])) continue;
      return i;
    }
  }
  return std::u16string_view::npos;
}

bool beginsNumberForm(std::u16string_view text, std::size_t i) {
  if (i >= text.size()) return false;
  if (text.substr(i, 2) == u"大字" || text.substr(i, 2) == u"小字" || text[i] == u'字') return true;
  // One kana or Latin letter before a number (旭町ユ２０, 子浦そ１８, 諏訪Ｃ２２街区), or a letter of
  // the table.
  const auto single = [](char16_t c) { return (c >= u'ぁ' && c <= u'ゖ') || (c >= u'ァ' && c <= u'ヶ') || (c >= u'A' && c <= u'Z'); };
  if (!single(text[i]) && kLotLetters.find(text[i]) == std::u16string_view::npos) return false;
  std::size_t j = i + 1;
  if (j < text.size() && text[j] == u'-') ++j;
  return j < text.size() && isDigit(text[j]);
}

bool namesBuilding(std::u16string_view text) {
  // The words' first characters, sorted, so that a character no word begins with is passed over.
  static const std::vector<char16_t> firsts = [] {
    std::vector<char16_t> out;
    for (std::u16string_view word : kBuildingWords) out.push_back(word.front());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!std::binary_search(firsts.begin(), firsts.end(), text[i])) continue;
    for (std::u16string_view word : kBuildingWords) {
      if (word.front() == text[i] && text.substr(i, word.size()) == word) return true;
    }
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((text[i] == u'F' || text[i] == u'階') && isDigit(text[i - 1])) return true;
  }
  return false;
}

}  // namespace telmaro::address
