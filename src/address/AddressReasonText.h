// The reasons of an answer said in Japanese, for the window, the batch window and the web page:
// one sentence a reason, and one line for all of an answer's.
#pragma once

#include "address/AddressAnswer.h"

#include <QString>

namespace telmaro {

// The reason as a short Japanese sentence; answer gives what some of them name (the 〒 code
// written in the text, the old name and its replacement, the last edition of a retired code).
QString addressReasonText(AddressReason reason, const AddressAnswer& answer);

// Every reason of answer, in order, joined by "。": empty when it has none.
QString addressReasonsLine(const AddressAnswer& answer);

// The reason in a few words, for a line with little room (the window's reading above the search
// box): 町域なし（以下に掲載がない場合）, 〒160-0023 は住所と合いません.
QString addressReasonShortText(AddressReason reason, const AddressAnswer& answer);

// Every reason of answer in a few words, joined by "、": empty when it has none.
QString addressReasonsShortLine(const AddressAnswer& answer);

// The same of reasons alone, as a list keeps them without their answer: what an answer would
// name (a code, an old name) said without it.
QString addressReasonsText(AddressReasons reasons);

}  // namespace telmaro
