// What the main window makes of the address engine's answer for a search: the records the list
// shows first, whether the first is decided, the line LblKN shows and how it is shortened where
// it does not fit, and the reasons the list's description says. Plain logic over the answer.
#pragma once

#include "search/AddressLookup.h"

#include <QtCore/qnamespace.h>

namespace telmaro {

struct AddressAnswer;

struct WindowFinding {
  AddressFinding finding;
  // How LblKN shortens finding.reading where it does not fit: in the middle for a reading, so
  // that its beginning (the prefecture) and its end (the floor, the reasons) stay in sight; at
  // the end for a retired code's sentence, which reads from its beginning.
  Qt::TextElideMode readingElision = Qt::ElideMiddle;
};

// The window's finding for answer:
//  - a retired code typed alone: the reading and the reasons both say that the code was in use
//    until its last edition, and the address it last stood for (「この郵便番号は2025年11月版まで
//    使われていました: 北海道札幌市白石区…」), then any other reason, and that today's code is not
//    decided when the records offered leave it open; the reading is cut at its end;
//  - an address read by a former name of its municipality, ward or town: the reading is the
//    reasons in a few words, which name the old name, today's and the edition (「旧名称（2023年
//    10月版まで）で読みました: 浜松市中区 → 浜松市中央区」);
//  - any other answer: the reading as the engine read the text, shown when it tells more than
//    the name typed (a chome, what follows the town, a level below the town's, or a reason),
//    with the reasons in a few words after it.
// The reasons (for the list's description) are the answer's whole, empty when it has none.
WindowFinding windowFindingOf(const AddressAnswer& answer);

}  // namespace telmaro
