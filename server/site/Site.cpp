/*
 * Answers the standings pages and the JSON API with read transactions only. A handler that takes
 * an id or parameters checks them before it opens the database, then loads through CStandingsQuery
 * and gives the result to CPageRenderer or CApiJson. Finished answers, including those for bad or
 * unknown requests, pass through Cached, which tags them and may shorten them to a 304. A failed
 * read leaves through DatabaseFailed, as a page or as JSON to suit the route.
 */
#include "site/Site.h"

#include <cstdio>

#include "http/Router.h"
#include "site/ApiJson.h"
#include "site/PageRenderer.h"
#include "site/StandingsQuery.h"
#include "store/Database.h"

namespace {

constexpr char kHtml[] = "text/html; charset=utf-8";
constexpr char kJson[] = "application/json";

// FNV-1a: the tag need only change when the body does.
std::string BodyTag(std::string_view body)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : body) {
        // Without the cast, a byte above 127 could be sign-extended where char is signed, and the
        // tag would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    // Two quotes, 16 hex digits and the closing zero take 19 bytes. The quotes are part of the
    // tag, as the ETag header requires.
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(h));
    return text;
}

// True when If-None-Match names `tag` (or is "*"); weak tags count, as for a GET they may.
bool Matches(const std::string* ifNoneMatch, const std::string& tag)
{
    if (!ifNoneMatch) return false;
    std::string_view list = *ifNoneMatch;
    // Walks the list item by item: for W/"a", "b" it compares "a" with its quotes, then "b". The
    // tags made here hold only hex digits between their quotes, so cutting at commas cannot split
    // one.
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (item.starts_with("W/")) item.remove_prefix(2);
        if (item == "*" || item == tag) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

HttpReply Reply(int status, std::string body, const char* type, const char* command)
{
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = type;
    r.command = command;
    return r;
}

// Tags and caches a finished answer; a request that holds the tag gets 304 without the body.
HttpReply Cached(HttpReply reply, const HttpRequest& request)
{
    if (reply.status >= 500) {
        reply.headers.emplace_back("Cache-Control", "no-store");
        return reply;
    }
    // The tag comes from the whole body, so the answer is still built in full for a 304; what is
    // saved is sending it.
    const std::string tag = BodyTag(reply.body);
    reply.headers.emplace_back("ETag", tag);
    reply.headers.emplace_back("Cache-Control", "public, max-age=" + std::to_string(CSite::kMaxAgeSeconds));
    // Only a 200 may become a 304, so an error answer keeps its status and text even when the
    // client names its tag. The two headers added above stay on the 304.
    if (reply.status == 200 && Matches(request.Header("If-None-Match"), tag)) {
        reply.status = 304;
        reply.body.clear();
    }
    return reply;
}

HttpReply Page(int status, const char* heading, const std::string& message, const char* command)
{
    return Reply(status, CPageRenderer::Problem(heading, message), kHtml, command);
}

HttpReply DatabaseFailed(bool json, const char* command)
{
    const char* message = "The standings cannot be read just now. Try again in a moment.";
    HttpReply r = json ? Reply(500, CApiJson::Error(message).dump() + "\n", kJson, command)
                       : Page(500, "Something went wrong", message, command);
    r.reason = "the database failed a read";
    return r;
}

// The raw value of the first `name`=... in a query string; numbers need no decoding, and a
// value that needed it is no number.
bool FindParam(std::string_view query, std::string_view name, std::string_view& value)
{
    // For "a=1&page=2" and the name "page", the first item fails the comparison and is cut off,
    // and the second gives "2". The value is a view into the query, so it lives only as long as
    // the request's text.
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        size_t eq = item.find('=');
        if (item.substr(0, eq) == name) {
            // A name without "=" counts as present with an empty value, which ReadPositive
            // refuses, so "?page" is a bad request and not page 1.
            value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
            return true;
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return false;
}

// The `replace` handler puts a replacement character where stored text is not valid UTF-8; by
// default dump would throw on it.
HttpReply JsonReply(int status, const Json& json, const char* command)
{
    return Reply(status, json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n", kJson, command);
}

}  // namespace

bool CSite::ReadPositive(std::string_view text, int64_t max, int64_t& out)
{
    // 18 digits always fit in an int64_t, so the sum below cannot overflow. Refusing a leading
    // zero refuses 0 itself and leaves each number one spelling: 7 is read, 07 is not.
    if (text.empty() || text.size() > 18 || text[0] == '0') return false;
    out = 0;
    for (char c : text) {
        // `out` may hold a partial number by now ("12x" leaves 12), so callers must not use it
        // after false.
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return out <= max;
}

// The lambdas keep `this`, so the site must outlive the router's use of these routes.
void CSite::AddRoutes(CRouter& router)
{
    router.Exact("GET", "/", [this](const HttpRequest& r) { return Index(r); });
    router.Prefix("GET", "/t/", [this](const HttpRequest& r) { return Tournament(r); });
    router.Exact("GET", "/api/tournaments", [this](const HttpRequest& r) { return ApiTournaments(r); });
    router.Prefix("GET", "/api/tournaments/", [this](const HttpRequest& r) { return ApiTournament(r); });
}

HttpReply CSite::Index(const HttpRequest& request)
{
    auto txn = db_.Begin(CDatabase::Mode::Read);
    std::vector<TourView> tours;
    // One reading of the clock serves both the query and the page, so they cannot disagree on
    // which tournaments have ended.
    const int64_t now = clock_();
    if (!txn || CStandingsQuery::LoadCurrent(*txn, now, CPageRenderer::kRecentlyEnded, tours) != DbStatus::Ok)
        return DatabaseFailed(false, "site_index");
    return Cached(Reply(200, CPageRenderer::Index(tours, now), kHtml, "site_index"), request);
}

HttpReply CSite::Tournament(const HttpRequest& request)
{
    constexpr char kCommand[] = "site_tour";
    int64_t id = 0, page = 1;
    if (!ReadPositive(request.rest, INT32_MAX, id))
        return Cached(Page(404, "Not found", "There is no such tournament.", kCommand), request);
    std::string_view pageText;
    // Without the parameter `page` keeps its 1. The upper limit keeps the offset small:
    // (1000000000 - 1) * 100 is about 10^11, far within an int64_t.
    if (FindParam(request.query, "page", pageText) && !ReadPositive(pageText, 1000000000, page))
        return Cached(Page(400, "Bad request", "A page is a number from 1 on, as in ?page=2.", kCommand), request);
    auto txn = db_.Begin(CDatabase::Mode::Read);
    if (!txn) return DatabaseFailed(false, kCommand);
    TablePage table;
    // Pages count from 1 and offsets from 0, so page 3 starts at offset 200.
    DbStatus s = CStandingsQuery::LoadPage(*txn, id, (page - 1) * CPageRenderer::kRowsPerPage,
                                           CPageRenderer::kRowsPerPage, table);
    if (s == DbStatus::NotFound)
        return Cached(Page(404, "Not found", "There is no tournament " + std::to_string(id) + ".", kCommand), request);
    if (s != DbStatus::Ok) return DatabaseFailed(false, kCommand);
    // The player count is known only after the load, so a page past the end is refused here: 250
    // players make 3 pages, and ?page=4 gets a 404. An empty table has 1 page, so page 1 always
    // passes.
    const int64_t pages = CPageRenderer::PageCount(table.view.players);
    if (page > pages)
        return Cached(Page(404, "Not found",
                           "This table has " + std::to_string(pages) + (pages == 1 ? " page." : " pages."), kCommand),
                      request);
    return Cached(Reply(200, CPageRenderer::Tournament(table, page, pages, clock_()), kHtml, kCommand), request);
}

HttpReply CSite::ApiTournaments(const HttpRequest& request)
{
    constexpr char kCommand[] = "api_tournaments";
    auto txn = db_.Begin(CDatabase::Mode::Read);
    std::vector<TourView> tours;
    if (!txn || CStandingsQuery::LoadAll(*txn, tours) != DbStatus::Ok) return DatabaseFailed(true, kCommand);
    const int64_t now = clock_();
    Json list = Json::array();
    for (const TourView& v : tours) list.push_back(CApiJson::Tournament(v, now));
    return Cached(JsonReply(200, Json{{"tournaments", list}}, kCommand), request);
}

HttpReply CSite::ApiTournament(const HttpRequest& request)
{
    constexpr char kCommand[] = "api_tournament";
    std::string_view rest = request.rest;
    // One prefix route serves two paths: "7" is tournament 7, and "7/table" loses its last 6
    // characters and is the table of 7. Any other tail, as in "7/x", fails the number check and
    // gets the 404.
    const bool table = rest.ends_with("/table");
    if (table) rest.remove_suffix(6);
    int64_t id = 0;
    if (!ReadPositive(rest, INT32_MAX, id))
        return Cached(JsonReply(404, CApiJson::Error("no such path"), kCommand), request);
    if (table) return ApiTable(request, id);
    auto txn = db_.Begin(CDatabase::Mode::Read);
    TourView view;
    DbStatus s = txn ? CStandingsQuery::LoadTour(*txn, id, view) : DbStatus::Failed;
    if (s == DbStatus::NotFound)
        return Cached(JsonReply(404, CApiJson::Error("no tournament " + std::to_string(id)), kCommand), request);
    if (s != DbStatus::Ok) return DatabaseFailed(true, kCommand);
    return Cached(JsonReply(200, CApiJson::Tournament(view, clock_()), kCommand), request);
}

HttpReply CSite::ApiTable(const HttpRequest& request, int64_t id)
{
    constexpr char kCommand[] = "api_table";
    int64_t offset = 0, limit = kDefaultApiLimit;
    std::string_view offsetText, limitText;
    // "0" is let through on its own because ReadPositive refuses it; `offset` then keeps its
    // starting 0.
    if (FindParam(request.query, "offset", offsetText) && offsetText != "0" &&
        !ReadPositive(offsetText, INT32_MAX, offset))
        return Cached(JsonReply(400, CApiJson::Error("offset is a whole number from 0 on"), kCommand), request);
    // A limit above kMaxApiLimit is refused, not lowered to it, so the limit echoed in the answer
    // is the one asked for or the default.
    if (FindParam(request.query, "limit", limitText) && !ReadPositive(limitText, kMaxApiLimit, limit))
        return Cached(JsonReply(400, CApiJson::Error("limit is a whole number from 1 to " + std::to_string(kMaxApiLimit)),
                                kCommand),
                      request);
    auto txn = db_.Begin(CDatabase::Mode::Read);
    TablePage page;
    DbStatus s = txn ? CStandingsQuery::LoadPage(*txn, id, offset, static_cast<int32_t>(limit), page) : DbStatus::Failed;
    if (s == DbStatus::NotFound)
        return Cached(JsonReply(404, CApiJson::Error("no tournament " + std::to_string(id)), kCommand), request);
    if (s != DbStatus::Ok) return DatabaseFailed(true, kCommand);
    // An offset past the last row is not refused here, unlike a page number past the end on the
    // HTML page; "total" tells the client where the table stops.
    return Cached(JsonReply(200, CApiJson::Table(page, static_cast<int32_t>(limit), clock_()), kCommand), request);
}
