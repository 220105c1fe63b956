#pragma once
// HttpRequest: one request as a route sees it, read whole and within the server's limits
// before any route runs. Header names are matched without regard to case; the query string is
// decoded once, the first occurrence of a name winning. Immutable once routed; it lives until
// the route has answered.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HttpRequest {
public:
    std::string method;         // "GET", "POST", ... (a HEAD is routed as GET)
    std::string target;         // as sent: path and query
    std::string path;           // the target before "?", not decoded
    std::string rest;           // for a prefix route: the path after the prefix
    std::string query;          // the raw query string after "?"
    std::string body;
    std::string clientAddress;  // the peer's IP address as text
    std::vector<std::pair<std::string, std::string>> headers;

    // The header's value, or null when it is absent.
    const std::string* Header(std::string_view name) const;
    // The decoded query parameter, or null when it is absent or the query string is broken.
    const std::string* Query(const std::string& name) const;

    // Fills `path`, `query` and the decoded parameters from `target`.
    void SetTarget(std::string_view target);

private:
    std::map<std::string, std::string> params_;
};
