// The JSON body of every error the server answers with: the status, a stable name for programs
// and a Japanese sentence for people.
#pragma once

#include "server/HttpMessage.h"

#include <string_view>

namespace telmaro::server {

// {"status": status, "error": name, "message": message} with the JSON content type.
HttpReply errorReply(int status, std::string_view name, std::string_view message);

// The errors the connection layer answers before any route sees the request.
HttpReply badRequestReply();                       // 400 "bad-request": not HTTP the library reads
HttpReply bodyTooLargeReply(std::size_t limit);    // 413 "body-too-large"
HttpReply targetTooLongReply(std::size_t limit);   // 414 "uri-too-long"
HttpReply headersTooLargeReply(std::size_t limit); // 431 "headers-too-large"
HttpReply tooManyConnectionsReply();               // 503 "too-many-connections"
HttpReply busyReply();                             // 503 "busy": too much under way to take this request now

}  // namespace telmaro::server
