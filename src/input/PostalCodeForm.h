// Postal codes as people write them: full-width digits, hyphen-like marks, blanks, a leading 〒.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace telmaro {

// When text is a postal code in one of its written forms: blanks (U+0020, U+3000, tabs)
// anywhere, one 〒 before the first digit, and otherwise only digits (0-9 in either width) and
// hyphen-like marks (- and U+FF0D U+2010 U+2011 U+2012 U+2013 U+2212 U+30FC U+FF70), with at
// least one digit: the same text in ASCII, the digits as 0-9, each mark as "-", the blanks and
// the 〒 dropped. Otherwise std::nullopt. A text of ASCII digits and "-" alone comes back as it
// is, so the postal-code rules see typed digits exactly as before.
std::optional<QString> postalCodeForm(QStringView text);

}  // namespace telmaro
