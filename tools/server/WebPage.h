// The web page, compiled into the program (Qt resources): its HTML, script and style sheet,
// served from memory with the headers that keep a browser from loading anything else.
#pragma once

#include "server/HttpMessage.h"

#include <string>
#include <string_view>

namespace telmaro::server {

struct WebAsset {
  std::string_view path;         // "/", "/app.js", "/style.css"
  std::string_view contentType;
  std::string bytes;
};

// The asset served at path, or nullptr when path is none of them.
const WebAsset* webAsset(std::string_view path);

// The asset with its type, a Content-Security-Policy that allows only the page's own script,
// style and API, and no framing or referrer.
HttpReply webAssetReply(const WebAsset& asset);

}  // namespace telmaro::server
