// The half-width and full-width forms of a text, through ICU's transliterators.
#pragma once

#include <QString>
#include <QStringView>

namespace telmaro {

// The form the database writes its kana in: hiragana become katakana, and every full-width
// character that has a half-width form takes it (katakana with their voicing marks as separate
// ﾞ and ﾟ, letters, digits, punctuation, the ideographic blank). ヶ and ヵ, which have no
// half-width form, become ｹ and ｶ as in Japan Post's kana. Kanji and anything else stay as
// they are. Never fails: should ICU be unable to make its transliterator, the text comes back
// unchanged.
QString halfWidthForm(QStringView text);

// The form the database writes its kanji names in: every half-width character that has a
// full-width form takes it (ASCII letters, digits and marks, half-width kana, the blank).
// Kanji stay as they are. Never fails, as above.
QString fullWidthForm(QStringView text);

// Kana as forms ask for them: the full-width form above with each kana and its voicing mark
// joined into one voiced kana (ｼﾞ becomes ジ, not シ and a mark). katakanaForm keeps katakana;
// hiraganaForm writes every katakana that has a hiragana in hiragana (ー and the rest stay).
// Never fail, as above.
QString katakanaForm(QStringView text);
QString hiraganaForm(QStringView text);

}  // namespace telmaro
