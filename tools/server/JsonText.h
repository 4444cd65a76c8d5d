// JSON strings written straight into a reply's bytes, for the answers written often enough that
// building a QJsonDocument for each would cost more than the look-up itself.
#pragma once

#include <QStringView>

#include <string>

namespace telmaro::server {

// Appends text as a JSON string, quotes included, in UTF-8: '"', '\' and control characters
// escaped, everything else as it is.
void appendJsonString(std::string& out, QStringView text);

}  // namespace telmaro::server
