// A request target read as a path and its query parameters: the parameters percent-decoded
// ("+" a blank) and read as UTF-8, strictly, since a web form or a script that sends anything
// else deserves to be told so rather than to be answered for a text it did not mean.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telmaro::server {

struct RequestTarget {
  std::string path;  // as sent, up to "?" (the server's own paths are plain ASCII)
  std::vector<std::pair<QString, QString>> params;  // in their order; a name without "=" has ""

  // The first parameter named name, or nullopt when there is none.
  std::optional<QString> param(QStringView name) const;
};

// Why a target cannot be read.
struct TargetFault {
  std::string name;     // "bad-encoding" (a "%" not followed by two hex digits) or "bad-utf8"
  std::string message;  // in Japanese, naming the parameter or the place
};

// The target, or the fault of the first parameter that cannot be read.
struct ReadTarget {
  RequestTarget target;
  std::optional<TargetFault> fault;
};
ReadTarget readTarget(std::string_view target);

}  // namespace telmaro::server
