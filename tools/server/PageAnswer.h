// What the web page shows for one search: the engine's answer (the object of /api/v1/lookup),
// how the text was read and why the answer is as it is in Japanese, and each record offered
// with the thirteen strings the window's detail fields show for it. A text of kana that the
// engine does not read is searched among the kana names, as the window's search box does.
#pragma once

#include <QString>

#include <string>

namespace telmaro::server {

struct DataSnapshot;

// The most records the page lists for one search; the answer says how many there were.
inline constexpr int kPageMaxRecords = 200;

// {"answer": {...}, "kind": "address" | "kana", "reading": "...", "reasons": ["..."],
//  "records": [{"code", "note", "business", "fields": [13], "names": [13]}], "total": N}
std::string pageAnswerJson(const QString& text, const DataSnapshot& data);

}  // namespace telmaro::server
