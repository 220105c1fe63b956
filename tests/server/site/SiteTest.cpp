// The standings site and its JSON API in process, on each engine: what the pages show, the
// answers to bad paths and queries, and the cache headers.
#include "site/Site.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include "http/Router.h"
#include "server/support/EngineFixture.h"
#include "site/PageRenderer.h"

using namespace servertest;

namespace {

// A fixed clock lets the tests compare countdowns and dates exactly. The date is in winter, so the
// zone is CET and an hour ahead of UTC.
constexpr int64_t kNow = 1800032400;  // 2027-01-15 17:00 UTC, 18:00 in the test's zone

// Requests go straight from the router to the handlers, with no socket or server process between.
// The tests run once per database engine, and each test gets its own site and router.
class SiteTest : public CEngineFixture {
protected:
    void SetUp() override
    {
        // Has to come first: the site below is built on the database that Db() returns.
        CEngineFixture::SetUp();
        const char* zone = std::getenv("TZ");
        savedZone_ = zone ? zone : "";
        // Kept apart from the saved text, because an empty string can't tell a TZ set to nothing
        // from one that was not set.
        hadZone_ = zone != nullptr;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
        // The site takes its time from this function, so countdowns don't depend on the machine's
        // clock.
        site_ = std::make_unique<CSite>(Db(), [] { return kNow; });
        site_->AddRoutes(router_);
    }
    void TearDown() override
    {
        if (hadZone_) setenv("TZ", savedZone_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

    // As the server does it: the router picks the route, then the handler answers.
    HttpReply Get(const std::string& target, const std::string& ifNoneMatch = {})
    {
        HttpRequest request;
        request.method = "GET";
        // Must come before the lookup, which reads request.path.
        request.SetTarget(target);
        // An empty tag sends no header at all, not a header with an empty value.
        if (!ifNoneMatch.empty()) request.headers.emplace_back("If-None-Match", ifNoneMatch);
        const CRouter::Route* route = router_.Find("GET", request.path, request.rest);
        // Plain text marks a path that no route took. A test that expects HTML or JSON therefore
        // fails here even when it also expects a 404.
        if (!route) return HttpReply{404, "no route", "text/plain", {}, false, "", "", ""};
        HttpReply reply;
        // The handler answers through a callback that writes to a local variable, so it has to
        // call back before it returns. A later call would come after that variable is gone.
        route->handler(request, [&reply](HttpReply r) { reply = std::move(r); });
        return reply;
    }

    static std::string Header(const HttpReply& r, const std::string& name)
    {
        // Names are compared with case and the first match wins. A header that is not there gives
        // an empty string.
        for (const auto& [key, value] : r.headers)
            if (key == name) return value;
        return {};
    }

    // Users and results straight into the store, without hashing a password for each.
    void Fill(int64_t tour, const std::vector<std::tuple<std::string, uint32_t, double>>& results)
    {
        auto txn = Db().Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        for (const auto& [alias, score, days] : results) {
            UserRow u;
            // The counter runs on through the whole test, so a second Fill makes new users instead
            // of repeating u1.
            u.name = "u" + std::to_string(++users_);
            u.alias = alias;
            u.passHash = "none";
            ASSERT_EQ(txn->AddUser(u), DbStatus::Ok);
            ASSERT_EQ(txn->SaveBestResult({tour, u.id, score, days, "A10/"}), DbStatus::Ok);
        }
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }

    std::unique_ptr<CSite> site_;
    CRouter router_;
    std::string savedZone_;
    bool hadZone_ = false;
    int users_ = 0;
};

TEST_P(SiteTest, TheIndexSortsTournamentsByWhatTheyAreDoing)
{
    // The four are added in a different order from the one the page should show, so listing them
    // as stored would fail the checks below.
    int64_t running = AddTour("Cup & \"Co\" 'Ёлка' >", kNow - 86400, 3);  // ends in 2 d 0 h
    int64_t soon = AddTour("Sprint", kNow - 3600, 1);                     // ends in 23 h 0 min
    int64_t coming = AddTour("Spring", kNow + 3 * 86400 + 4 * 3600, 5);
    // Started 40 days ago and lasted 10, so it ended 30 days before 15 January: on 2026-12-16.
    int64_t ended = AddTour("Autumn", kNow - 40 * 86400, 10);
    // The lower score goes in first, so the leader can't simply be the first result stored.
    Fill(running, {{"Zoë", 500, 0.1}, {"Bob", 900, 0.2}});
    Fill(ended, {{"Old & wise", 70, 1.0}});

    HttpReply r = Get("/");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.contentType, "text/html; charset=utf-8");
    const std::string& html = r.body;
    // The server escapes quotes and apostrophes as well, and the next check makes sure that the
    // raw title appears nowhere.
    EXPECT_NE(html.find("Cup &amp; &quot;Co&quot; &#39;Ёлка&#39; &gt;"), std::string::npos);
    EXPECT_EQ(html.find("Cup & "), std::string::npos);
    EXPECT_NE(html.find("ends in 2 d 0 h"), std::string::npos);
    EXPECT_NE(html.find("ends in 23 h 0 min"), std::string::npos);
    EXPECT_NE(html.find("starts in 3 d 4 h"), std::string::npos);
    EXPECT_NE(html.find("ended 2026-12-16"), std::string::npos);
    // This line and the next cover both forms of the wording: "players" and "leader" while
    // running, "1 player" and "winner" once it has ended.
    EXPECT_NE(html.find("2 players · leader <b class=\"leader\">Bob</b> 900"), std::string::npos);
    EXPECT_NE(html.find("1 player · winner <b class=\"leader\">Old &amp; wise</b> 70"), std::string::npos);
    EXPECT_NE(html.find("Times are CET (UTC+01:00)"), std::string::npos);
    // Running (soonest end first), then coming up, then ended.
    auto at = [&](int64_t id) { return html.find("id=\"t" + std::to_string(id) + "\""); };
    EXPECT_LT(at(soon), at(running));
    EXPECT_LT(at(running), at(coming));
    EXPECT_LT(at(coming), at(ended));
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // Without "http" anywhere the page has no absolute address, so nothing is loaded from or
    // linked to another host. A title with that word in it would break this check.
    EXPECT_EQ(html.find("http"), std::string::npos) << "nothing from elsewhere";
}

TEST_P(SiteTest, TheIndexShowsOnlyTheLatestEnded)
{
    std::vector<int64_t> ended;
    // Tournament i ended 97 - i days ago, so a higher number means a later end: number 12 ended 85
    // days ago.
    for (int i = 0; i < 13; ++i) ended.push_back(AddTour("Old " + std::to_string(i), kNow - (100 - i) * 86400, 3));
    int64_t running = AddTour("Now", kNow - 10, 3);
    const std::string html = Get("/").body;
    // The closing quote belongs to the search text; without it, id 1 would also be found in "t10".
    EXPECT_NE(html.find("id=\"t" + std::to_string(running) + "\""), std::string::npos);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(html.find("id=\"t" + std::to_string(ended[i]) + "\"") != std::string::npos, i >= 3) << i;
    // Latest end first.
    EXPECT_LT(html.find(">Old 12<"), html.find(">Old 3<"));
    // The limit is the page's alone: the API lists the 13 ended and the running one.
    EXPECT_EQ(nlohmann::json::parse(Get("/api/tournaments").body)["tournaments"].size(), 14u);
}

TEST_P(SiteTest, ATablePagesWithTiesRankedAlike)
{
    int64_t tour = AddTour("Big", kNow - 86400, 30);
    std::vector<std::tuple<std::string, uint32_t, double>> results;
    // 250 results; scores fall by one every two rows, so every rank is shared by two.
    for (int i = 0; i < 250; ++i) results.emplace_back("P" + std::to_string(i), 10000 - i / 2, i * 0.001);
    // The times grow by 0.001 days a row, which settles the order inside each pair of equal
    // scores.
    Fill(tour, results);
    const std::string path = "/t/" + std::to_string(tour);

    HttpReply first = Get(path);
    ASSERT_EQ(first.status, 200);
    // Rank and alias are sought as neighbouring cells, so a right rank beside the wrong player
    // fails.
    EXPECT_NE(first.body.find("<td class=\"rank\">1</td><td class=\"alias\">P0</td>"), std::string::npos);
    EXPECT_NE(first.body.find("<td class=\"rank\">1</td><td class=\"alias\">P1</td>"), std::string::npos);
    EXPECT_NE(first.body.find("<td class=\"rank\">3</td><td class=\"alias\">P2</td>"), std::string::npos);
    // 250 rows at 100 a page make two full pages and one of 50.
    EXPECT_NE(first.body.find("Page 1 of 3"), std::string::npos);
    EXPECT_NE(first.body.find("href=\"/t/" + std::to_string(tour) + "?page=2\" rel=\"next\""), std::string::npos);
    EXPECT_EQ(first.body.find("rel=\"prev\""), std::string::npos);
    // One day before the fixed clock, in local time. The end is 30 days later, which is 13
    // February, with 29 days still to go.
    EXPECT_NE(first.body.find("<dd class=\"start\">2027-01-14 18:00</dd>"), std::string::npos);
    EXPECT_NE(first.body.find("<dd class=\"end\">2027-02-13 18:00</dd>"), std::string::npos);
    EXPECT_NE(first.body.find("<dd class=\"players\">250</dd>"), std::string::npos);
    EXPECT_NE(first.body.find("Running · ends in 29 d 0 h"), std::string::npos);

    HttpReply second = Get(path + "?page=2");
    ASSERT_EQ(second.status, 200);
    // Row 101 is P100 (score 9950), sharing rank 101 with P101.
    EXPECT_NE(second.body.find("<td class=\"rank\">101</td><td class=\"alias\">P100</td>"), std::string::npos);
    EXPECT_NE(second.body.find("<td class=\"rank\">101</td><td class=\"alias\">P101</td>"), std::string::npos);
    // P99 is the last row of page 1; finding it here would mean that the pages overlap by a row.
    EXPECT_EQ(second.body.find("class=\"alias\">P99<"), std::string::npos);
    EXPECT_NE(second.body.find("rel=\"prev\""), std::string::npos);

    HttpReply last = Get(path + "?page=3");
    ASSERT_EQ(last.status, 200);
    EXPECT_NE(last.body.find("class=\"alias\">P249<"), std::string::npos);
    EXPECT_EQ(last.body.find("rel=\"next\""), std::string::npos);
    // The result's date: 0.001 days = 86.4 s after the start.
    EXPECT_NE(first.body.find("<td class=\"alias\">P1</td><td class=\"score\">10000</td><td class=\"date\">2027-01-14 18:01</td>"),
              std::string::npos);
}

TEST_P(SiteTest, BadPathsAndQueriesAreRefusedInTheSiteStyle)
{
    int64_t tour = AddTour("Cup", kNow - 86400, 3);
    // Without results page 1 still exists and answers 200, but page 2 is past the end.
    int64_t empty = AddTour("Empty", kNow - 86400, 3);
    Fill(tour, {{"Ann", 5, 0.1}});
    const std::string t = std::to_string(tour);
    // A path that names no tournament is a 404, be it an unknown id, a leading zero, a trailing
    // slash or a number too big for 64 bits. A page value that is no plain positive number is a
    // 400; %31 stands for "1" but is refused, so the value is not decoded first. Other parameters
    // are ignored.
    struct Case {
        std::string target;
        int status;
    } cases[] = {
        {"/t/" + t, 200},
        {"/t/" + t + "?page=1", 200},
        {"/t/" + t + "?other=3", 200},
        {"/t/" + std::to_string(empty), 200},
        {"/t/" + std::to_string(empty) + "?page=2", 404},
        {"/t/999", 404},
        {"/t/0", 404},
        {"/t/0" + t, 404},
        {"/t/-1", 404},
        {"/t/abc", 404},
        {"/t/", 404},
        {"/t/" + t + "/", 404},
        {"/t/" + t + "/more", 404},
        {"/t/99999999999999999999", 404},
        {"/t/" + t + "?page=2", 404},
        {"/t/" + t + "?page=0", 400},
        {"/t/" + t + "?page=-1", 400},
        {"/t/" + t + "?page=x", 400},
        {"/t/" + t + "?page=", 400},
        {"/t/" + t + "?page", 400},
        {"/t/" + t + "?page=%31", 400},
        {"/t/" + t + "?page=1e3", 400},
        {"/t/" + t + "?page=99999999999999999999", 400},
    };
    for (const Case& c : cases) {
        HttpReply r = Get(c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        EXPECT_EQ(r.contentType, "text/html; charset=utf-8") << c.target;
        EXPECT_NE(r.body.find("<header><a href=\"/\">Quillo tournaments</a></header>"), std::string::npos) << c.target;
        // The open "<table" leaves room for attributes. It stands for a normal page, so the
        // tournament without results is left out below and checked for its own text after the
        // loop.
        const char* heading = c.status == 404 ? "<h1>Not found</h1>" : c.status == 400 ? "<h1>Bad request</h1>" : "<table";
        if (c.target != "/t/" + std::to_string(empty)) {
            EXPECT_NE(r.body.find(heading), std::string::npos) << c.target;
        }
    }
    EXPECT_NE(Get("/t/" + std::to_string(empty)).body.find("No results yet."), std::string::npos);
}

TEST_P(SiteTest, TheApiKeepsItsDocumentedShape)
{
    int64_t tour = AddTour("Cup & \"Co\"", kNow - 86400, 3);
    int64_t later = AddTour("Later", kNow + 86400, 3);
    // Zoë and Bob tie at 700, and Zoë's earlier time, 0.25 against 0.75 days, puts her first.
    Fill(tour, {{"Ann", 900, 0.5}, {"Zoë", 700, 0.25}, {"Bob", 700, 0.75}});

    HttpReply list = Get("/api/tournaments");
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.contentType, "application/json");
    nlohmann::json all = nlohmann::json::parse(list.body, nullptr, false);
    ASSERT_TRUE(all.is_object()) << list.body;
    ASSERT_EQ(all["tournaments"].size(), 2u);
    // The start is one day before the clock and the end three days after the start. Ann's 0.5 days
    // are 12 hours from 18:00, which gives 06:00 the next morning. Comparing whole objects makes
    // an extra field fail too.
    const nlohmann::json expectedCup = {
        {"id", tour}, {"title", "Cup & \"Co\""}, {"state", "running"},
        {"start", "2027-01-14T18:00:00+01:00"}, {"end", "2027-01-17T18:00:00+01:00"}, {"players", 3},
        {"leader", {{"alias", "Ann"}, {"score", 900}, {"time", "2027-01-15T06:00:00+01:00"}}}};
    EXPECT_EQ(all["tournaments"][0], expectedCup);
    EXPECT_EQ(all["tournaments"][1]["state"], "upcoming");
    EXPECT_TRUE(all["tournaments"][1]["leader"].is_null());
    // The single tournament has to look just like its entry in the list, and further down the
    // table's "tournament" does as well.
    EXPECT_EQ(nlohmann::json::parse(Get("/api/tournaments/" + std::to_string(tour)).body), expectedCup);
    EXPECT_EQ(nlohmann::json::parse(Get("/api/tournaments/" + std::to_string(later)).body)["players"], 0);

    const std::string table = "/api/tournaments/" + std::to_string(tour) + "/table";
    // Skips Ann and asks for more rows than the two that remain.
    nlohmann::json page = nlohmann::json::parse(Get(table + "?offset=1&limit=5").body, nullptr, false);
    ASSERT_TRUE(page.is_object());
    EXPECT_EQ(page["tournament"], expectedCup);
    EXPECT_EQ(page["total"], 3);
    EXPECT_EQ(page["offset"], 1);
    EXPECT_EQ(page["limit"], 5);
    ASSERT_EQ(page["rows"].size(), 2u);
    // The rank counts over the whole table, so the first row of this answer has rank 2. A quarter
    // of a day after 18:00 is midnight.
    EXPECT_EQ(page["rows"][0], nlohmann::json({{"rank", 2}, {"alias", "Zoë"}, {"score", 700},
                                               {"time", "2027-01-15T00:00:00+01:00"}}));
    EXPECT_EQ(page["rows"][1]["rank"], 2);
    EXPECT_EQ(page["rows"][1]["alias"], "Bob");
    nlohmann::json defaults = nlohmann::json::parse(Get(table).body);
    EXPECT_EQ(defaults["offset"], 0);
    // Compared with the site's own constant, so a change of the default needs no change here.
    EXPECT_EQ(defaults["limit"], CSite::kDefaultApiLimit);
    EXPECT_EQ(defaults["rows"].size(), 3u);
    // An offset equal to the total gives an empty list, whereas an HTML page past the end is
    // refused.
    EXPECT_TRUE(nlohmann::json::parse(Get(table + "?offset=3").body)["rows"].empty());

    // The limit may run from 1 to 1000, and both sides of each bound are tried. An offset may be 0
    // but not negative, nor written with a leading zero.
    struct Case {
        std::string target;
        int status;
    } cases[] = {
        {table + "?limit=1000", 200}, {table + "?offset=0", 200},
        {table + "?limit=1001", 400}, {table + "?limit=0", 400},   {table + "?limit=-1", 400},
        {table + "?limit=", 400},     {table + "?offset=-1", 400}, {table + "?offset=01", 400},
        {table + "?offset=x", 400},   {"/api/tournaments/999", 404}, {"/api/tournaments/999/table", 404},
        {"/api/tournaments/abc", 404}, {"/api/tournaments/", 404},  {"/api/tournaments/1/tables", 404},
    };
    for (const Case& c : cases) {
        HttpReply r = Get(c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        // Refusals are JSON too, so a client can parse whatever comes back under these paths.
        EXPECT_EQ(r.contentType, "application/json") << c.target;
        nlohmann::json body = nlohmann::json::parse(r.body, nullptr, false);
        if (c.status != 200) {
            // A body that is not valid JSON parses to a discarded value, which contains nothing
            // and so fails here.
            EXPECT_TRUE(body.contains("error")) << c.target << " " << r.body;
        }
    }
}

TEST_P(SiteTest, AReloadWithTheTagCostsNoBody)
{
    int64_t tour = AddTour("Cup", kNow - 86400, 3);
    Fill(tour, {{"Ann", 5, 0.1}});
    for (std::string path : {std::string("/"), "/t/" + std::to_string(tour), std::string("/api/tournaments")}) {
        HttpReply first = Get(path);
        ASSERT_EQ(first.status, 200) << path;
        const std::string tag = Header(first, "ETag");
        // This also guards the loop below: a missing tag would be empty, and Get would then send
        // no condition for the first form.
        ASSERT_EQ(tag.size(), 18u) << path;
        EXPECT_EQ(Header(first, "Cache-Control"), "public, max-age=10") << path;
        // The forms a client may send: the tag itself, its weak form, a list that holds it, and
        // the star that matches anything.
        for (const std::string& asked : {tag, "W/" + tag, "\"other\", " + tag, std::string("*")}) {
            HttpReply again = Get(path, asked);
            EXPECT_EQ(again.status, 304) << path << " " << asked;
            EXPECT_TRUE(again.body.empty());
            // The 304 repeats the tag, so the client can go on using it for its stored copy.
            EXPECT_EQ(Header(again, "ETag"), tag);
        }
        // A tag that doesn't match must bring the full page, or the client would keep a stale one.
        EXPECT_EQ(Get(path, "\"other\"").status, 200) << path;
    }
    // A new result is a new page, and a new tag.
    const std::string before = Header(Get("/t/" + std::to_string(tour)), "ETag");
    Fill(tour, {{"Bob", 50, 0.2}});
    HttpReply after = Get("/t/" + std::to_string(tour), before);
    EXPECT_EQ(after.status, 200);
    EXPECT_NE(Header(after, "ETag"), before);
}

// Runs every test above once on each engine, with EngineName supplying the suffix that tells the
// two runs apart in the test names.
INSTANTIATE_TEST_SUITE_P(Engines, SiteTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
