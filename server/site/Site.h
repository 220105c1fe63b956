#pragma once
// CSite: the standings site and its JSON API as routes of the server's router.
//   GET /                                   running, coming and recently ended tournaments
//   GET /t/ID[?page=N]                      one tournament's table, 100 rows a page
//   GET /api/tournaments                    {"tournaments": [tournament...]}
//   GET /api/tournaments/ID                 tournament
//   GET /api/tournaments/ID/table[?offset=O&limit=L]   table (limit 1..1000, default 100)
// (shapes in ApiJson.h). Every answer carries an ETag of its body and a short Cache-Control,
// so a reload costs a 304; an unknown id or page is 404 and a malformed query 400, both in the
// style of the pages (or as {"error": ...} under /api/). Each request reads in one transaction.
// Thread-safe: it keeps nothing between requests.
#include <cstdint>
#include <functional>
#include <string_view>

#include "http/HttpReply.h"
#include "http/HttpRequest.h"

class CDatabase;
class CRouter;

class CSite {
public:
    using Clock = std::function<int64_t()>;  // seconds since 1970

    static constexpr int32_t kDefaultApiLimit = 100;
    static constexpr int32_t kMaxApiLimit = 1000;
    static constexpr int kMaxAgeSeconds = 10;

    CSite(CDatabase& db, Clock clock) : db_(db), clock_(std::move(clock)) {}

    void AddRoutes(CRouter& router);

    HttpReply Index(const HttpRequest& request);
    HttpReply Tournament(const HttpRequest& request);     // request.rest: "ID"
    HttpReply ApiTournaments(const HttpRequest& request);
    HttpReply ApiTournament(const HttpRequest& request);  // request.rest: "ID" or "ID/table"

    // A decimal number without sign or leading zero, 1..max; false otherwise.
    static bool ReadPositive(std::string_view text, int64_t max, int64_t& out);

private:
    HttpReply ApiTable(const HttpRequest& request, int64_t id);

    CDatabase& db_;
    Clock clock_;
};
