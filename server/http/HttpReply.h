#pragma once
// HttpReply: what a route answers. The body is sent as it is with `contentType`; `headers` are
// added as given (Cache-Control, ETag, ...). The log fields are never sent: they name the
// request and its outcome in the access log and the metrics, and `reason` says why a 500 or
// 503 happened (the engine's or the library's text, never a password or a body).
#include <string>
#include <utility>
#include <vector>

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    bool close = false;  // end the connection after this answer

    std::string command;  // for the log: the game-port command or the route's name
    std::string state;    // for the log: the game-port STATE, empty for other routes
    std::string reason;   // for the log: why a 500 or 503 happened
};
