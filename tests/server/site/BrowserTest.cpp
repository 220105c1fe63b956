// The standings site in a real browser: headless Chromium loads the pages from a quillo-server
// process filled by the test (three tournaments, one ended, 10 000 results in one) and the test
// reads the DOM it built; screenshots at a phone's and a desktop's width land in the build
// folder (site-screenshots/) for a person to look at. The JSON API and the refusals are read
// over the same real HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "server/support/ServerProcess.h"
#include "store/Database.h"
#include "support/Process.h"

using namespace servertest;

namespace {

// SetUp looks for this exact path and skips when nothing is there; PATH is not searched.
constexpr char kChromium[] = "/usr/bin/chromium";
// Holds characters that HTML escapes next to non-ASCII letters, so a title escaped twice, or not
// at all, differs from this text in the DOM.
const std::string kBig = "Winter & \"Cup\" 'Ёлка' >";
const std::string kSmall = "Sprint Ω — 日本";
const std::string kEnded = "Autumn & co";
// At 100 rows a page this makes exactly 100 pages, so page 100 is the last and page 101 is the
// first to be refused.
constexpr int kBigResults = 10000;

std::string Unescape(std::string text)
{
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\xC2\xA0"}, {"&amp;", "&"}};
    // &amp; has to be the last entry: "&amp;lt;" then becomes "&lt;", while decoding it first
    // would go on to "<". The search resumes one byte after the replacement's start, so an
    // ampersand just written is not decoded again.
    for (const auto& [from, to] : entities)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, std::strlen(from), to);
    return text;
}

// The text of every element <TAG class="CLASS"> in a serialised DOM, in order.
std::vector<std::string> Texts(const std::string& dom, const std::string& tag, const std::string& cls)
{
    // The class has to be the first attribute and match in full; more attributes may follow it.
    // The text may hold no "<", so an element with children is left out. Tag and class enter the
    // pattern unescaped, so they must hold no regex characters.
    std::regex pattern("<" + tag + " class=\"" + cls + "\"[^>]*>([^<]*)</" + tag + ">");
    std::vector<std::string> out;
    for (std::sregex_iterator it(dom.begin(), dom.end(), pattern), end; it != end; ++it)
        out.push_back(Unescape((*it)[1].str()));
    return out;
}

// The link texts inside the tournament cards' headings.
std::vector<std::string> CardTitles(const std::string& dom)
{
    // Only headings whose link is a numeric tournament path match, which keeps other links on the
    // page out of the list.
    std::regex pattern("<h3><a href=\"/t/[0-9]+\">([^<]*)</a></h3>");
    std::vector<std::string> out;
    for (std::sregex_iterator it(dom.begin(), dom.end(), pattern), end; it != end; ++it)
        out.push_back(Unescape((*it)[1].str()));
    return out;
}

// Width and height from a PNG's header; {0, 0} when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just far enough: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width and height at 4 each. A shorter file sets the stream's fail bit and gives {0, 0}.
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (!in || std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0) return {0, 0};
    // The numbers are big-endian: bytes 00 00 01 86 give 256 + 134 = 390. The bytes are widened to
    // uint32_t before the shift, since a plain unsigned char would become a signed int and 0x80 <<
    // 24 does not fit there.
    auto be = [&](int at) { return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 | uint32_t{head[at + 2]} << 8 | head[at + 3]; };
    return {be(16), be(20)};
}

// One database and one server process serve the whole suite, because filling in 10 000 results for
// each test would be slow. This works as long as the tests only read; a test that stores something
// would change what the others see.
class BrowserTest : public testing::Test {
protected:
    // The order matters: the time zone is set before the server process starts, so that it can
    // inherit it, and the database is filled before the server opens it.
    static void SetUpTestSuite()
    {
        const char* zone = std::getenv("TZ");
        // A null pointer records that TZ was not set, which is different from TZ being set to an
        // empty string.
        savedZone_ = zone ? new std::string(zone) : nullptr;
        // The server shows its own zone; a fixed one makes the dates known.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // setenv only changes the environment; tzset makes the C library of this process take up
        // the new zone.
        tzset();
        dir_ = new testsupport::CTempDir();
        url_ = new std::string("sqlite:" + dir_->File("server.sqlite"));
        Fill();
        server_ = new CServerProcess(*url_, {"--no-access-log"});
    }
    static void TearDownTestSuite()
    {
        // The server goes first, so its process is no longer using the database when the directory
        // is deleted.
        delete server_;
        delete url_;
        delete dir_;
        if (savedZone_) setenv("TZ", savedZone_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
        // Freed last, because the restoring setenv above still reads it.
        delete savedZone_;
    }

    void SetUp() override
    {
        // Without the browser the tests are skipped, not failed, and that includes the ones that
        // only use the HTTP client. The skip comes before the check on the server.
        if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "chromium is not installed (scripts/deps installs it)";
        ASSERT_TRUE(server_->Started());
    }

    // Writes through the store directly and closes the database on return, so the server starts on
    // a finished file.
    static void Fill()
    {
        std::string error;
        std::unique_ptr<CDatabase> db = OpenDatabase(*url_, error);
        ASSERT_TRUE(db) << error;
        ASSERT_EQ(db->Migrate(error), DbStatus::Ok) << error;
        // Tournaments, users and results share one transaction with a single commit at the end,
        // which spares a commit per player.
        auto txn = db->Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        const int64_t now = std::time(nullptr);
        // The times are relative to now, so the states hold whenever the test runs: big started 2
        // days ago and lasts 30, leaving 28; small has 2 days less an hour, or 1 d 23 h; ended was
        // over 13 days ago.
        TourRow big{0, kBig, now - 2 * 86400, 30, 1, 10};
        TourRow small{0, kSmall, now - 3600, 2, 2, 10};
        TourRow ended{0, kEnded, now - 20 * 86400, 7, 3, 10};
        // The loop goes over pointers because AddTour puts the new id into the row; with copies
        // the ids read below would still be 0.
        for (TourRow* t : {&big, &small, &ended}) ASSERT_EQ(txn->AddTour(*t), DbStatus::Ok);
        bigId_ = big.id;
        smallId_ = small.id;
        auto add = [&](const std::string& alias, int64_t tour, uint32_t score, double days) {
            UserRow u;
            // Names come from a counter because they must differ between users, while the alias is
            // what the pages show.
            u.name = "u" + std::to_string(++users_);
            u.alias = alias;
            u.passHash = "none";  // nobody logs in here
            ASSERT_EQ(txn->AddUser(u), DbStatus::Ok);
            // The user's id is known only after AddUser, so the two calls can't change places.
            ASSERT_EQ(txn->SaveBestResult({tour, u.id, score, days, "A10/"}), DbStatus::Ok);
        };
        // Three players to a score: ranks 1, 1, 1, 4, 4, 4, ...
        for (int i = 0; i < kBigResults; ++i) add("Player " + std::to_string(i), big.id, 100000 - i / 3, 0.25 + i * 1e-5);
        // The first two share a score and differ in time, 0.01 against 0.02 days, so they share a
        // rank but still have a fixed order.
        add("Tom & \"Al\" 'x' >", small.id, 900, 0.01);
        add("Zoë Ёжик 日本", small.id, 900, 0.02);
        add("Bob", small.id, 10, 0.03);
        add("Old & wise", ended.id, 77, 1.0);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }

    // The DOM Chromium builds from `path`, serialised.
    std::string Dom(const std::string& path)
    {
        // A new profile for each run, so no cached page or lock from an earlier browser can play a
        // part.
        testsupport::CTempDir profile;
        testsupport::ProcessOptions options;
        options.timeoutSeconds = 90;
        testsupport::ProcessResult r = testsupport::RunProcess(
            {kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-extensions",
             "--disable-background-networking", "--disable-component-update", "--mute-audio",
             "--user-data-dir=" + profile.Path(), "--dump-dom", Page(path)},
            options);
        // An EXPECT, since a fatal assertion can't be used in a function that returns a value. The
        // caller then goes on with whatever was printed.
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    // A screenshot of `path` at `width` x `height` CSS pixels, into the build folder.
    void Shot(const std::string& path, int width, int height, const std::string& file)
    {
        std::filesystem::create_directories(QUILLO_SITE_SHOTS);
        const std::string out = std::string(QUILLO_SITE_SHOTS) + "/" + file;
        // A picture left by an earlier run would otherwise pass for this one if the browser wrote
        // nothing. Removing a file that does not exist is no error.
        std::filesystem::remove(out);
        testsupport::CTempDir profile;
        testsupport::ProcessOptions options;
        options.timeoutSeconds = 90;
        testsupport::ProcessResult r = testsupport::RunProcess(
            {kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-extensions",
             "--disable-background-networking", "--disable-component-update", "--mute-audio", "--hide-scrollbars",
             "--user-data-dir=" + profile.Path(), "--window-size=" + std::to_string(width) + "," + std::to_string(height),
             "--screenshot=" + out, Page(path)},
            options);
        EXPECT_EQ(r.status, 0) << r.err;
        // A missing or broken picture gives {0, 0} and fails both checks. One image pixel per CSS
        // pixel is expected, so the size must equal the window's exactly.
        auto [w, h] = PngSize(out);
        EXPECT_EQ(w, static_cast<uint32_t>(width)) << out;
        EXPECT_EQ(h, static_cast<uint32_t>(height)) << out;
    }

    // Asks the running server for its port, so it can be used only between SetUpTestSuite and
    // TearDownTestSuite.
    static std::string Page(const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(server_->Port()) + path;
    }

    // Plain pointers, so that the objects are made and destroyed at set points of the suite and
    // not at program start and exit.
    static inline testsupport::CTempDir* dir_ = nullptr;
    static inline std::string* url_ = nullptr;
    static inline std::string* savedZone_ = nullptr;
    static inline CServerProcess* server_ = nullptr;
    static inline int64_t bigId_ = 0, smallId_ = 0;
    // Counts over all three tournaments, ending at 10 004, so no user name comes up twice.
    static inline int users_ = 0;
};

TEST_F(BrowserTest, TheIndexShowsTitlesAndLeadersAsTyped)
{
    const std::string dom = Dom("/");
    // Running by the soonest end, then the ended one.
    EXPECT_EQ(CardTitles(dom), (std::vector<std::string>{kSmall, kBig, kEnded})) << dom;
    const std::vector<std::string> leaders = Texts(dom, "b", "leader");
    // In card order. Tom leads the sprint although Zoë has 900 as well, because his result came
    // earlier.
    EXPECT_EQ(leaders, (std::vector<std::string>{"Tom & \"Al\" 'x' >", "Player 0", "Old & wise"}));
    const std::vector<std::string> when = Texts(dom, "p", "when");
    ASSERT_EQ(when.size(), 3u);
    // Exactly 1 d 23 h remain at the moment of filling; one second later it reads 22 h. The
    // pattern allows for both, and the next one likewise for 28 d 0 h and 27 d 23 h.
    EXPECT_TRUE(std::regex_match(when[0], std::regex("ends in 1 d 2[23] h"))) << when[0];
    EXPECT_TRUE(std::regex_match(when[1], std::regex("ends in 2[78] d [0-9]+ h"))) << when[1];
    EXPECT_TRUE(std::regex_match(when[2], std::regex("ended [0-9]{4}-[0-9]{2}-[0-9]{2}"))) << when[2];
    EXPECT_NE(dom.find("10000 players"), std::string::npos);
    EXPECT_NE(dom.find("Times are CET (UTC+01:00)"), std::string::npos);

    Shot("/", 390, 844, "index-phone.png");
    Shot("/", 1280, 900, "index-desktop.png");
}

TEST_F(BrowserTest, TheLongTablePagesWithSharedRanks)
{
    const std::string base = "/t/" + std::to_string(bigId_);
    const std::string first = Dom(base);
    // This looks at the serialised DOM without Unescape. A browser writes & and > in text as
    // entities but leaves quotes as they are, unlike the server's own HTML.
    EXPECT_NE(first.find("<h1>" + std::string("Winter &amp; \"Cup\" 'Ёлка' &gt;") + "</h1>"), std::string::npos);
    std::vector<std::string> ranks = Texts(first, "td", "rank");
    ASSERT_EQ(ranks.size(), 100u);
    // Seven rows cover two full groups of three and the start of the next: a rank is one more than
    // the number of players with a better score.
    EXPECT_EQ(std::vector<std::string>(ranks.begin(), ranks.begin() + 7),
              (std::vector<std::string>{"1", "1", "1", "4", "4", "4", "7"}));
    std::vector<std::string> aliases = Texts(first, "td", "alias");
    ASSERT_EQ(aliases.size(), 100u);
    EXPECT_EQ(aliases.front(), "Player 0");
    // The page break cuts through a tie: players 99, 100 and 101 share the score 99967. The
    // earlier time keeps 99 on this page.
    EXPECT_EQ(aliases.back(), "Player 99");
    std::vector<std::string> dates = Texts(first, "td", "date");
    ASSERT_EQ(dates.size(), 100u);
    // Only the shape can be checked, since the dates depend on when the test ran.
    for (const std::string& d : dates)
        EXPECT_TRUE(std::regex_match(d, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}"))) << d;
    EXPECT_EQ(Texts(first, "span", "page"), (std::vector<std::string>{"Page 1 of 100", "Page 1 of 100"}));
    EXPECT_EQ(Texts(first, "dd", "players"), std::vector<std::string>{"10000"});
    EXPECT_EQ(Texts(first, "dd", "start").size(), 1u);

    const std::string last = Dom(base + "?page=100");
    ranks = Texts(last, "td", "rank");
    ASSERT_EQ(ranks.size(), 100u);
    // Row 9901 is player 9900, whose score (100000 - 3300) it shares with 9901 and 9902.
    EXPECT_EQ(ranks.front(), "9901");
    EXPECT_EQ(Texts(last, "td", "alias").back(), "Player 9999");
    // 9999 / 3 starts a new group at 3333, and its other two members would be players 10000 and
    // 10001, who don't exist.
    EXPECT_EQ(ranks.back(), "10000");  // alone at its score
    EXPECT_EQ(Texts(last, "span", "page").front(), "Page 100 of 100");

    const std::string small = Dom("/t/" + std::to_string(smallId_));
    EXPECT_EQ(Texts(small, "td", "alias"), (std::vector<std::string>{"Tom & \"Al\" 'x' >", "Zoë Ёжик 日本", "Bob"}));
    // Two players share first place, so the next rank is 3 and not 2.
    EXPECT_EQ(Texts(small, "td", "rank"), (std::vector<std::string>{"1", "1", "3"}));
    EXPECT_NE(small.find("<h1>Sprint Ω — 日本</h1>"), std::string::npos);

    Shot(base + "?page=2", 390, 844, "table-phone.png");
    Shot(base + "?page=2", 1280, 900, "table-desktop.png");
}

TEST_F(BrowserTest, UnknownPagesAndBadQueriesAreRefused)
{
    httplib::Client c("127.0.0.1", server_->Port());
    const std::string big = "/t/" + std::to_string(bigId_);
    // A page number that is well formed but past the end is not found (404), while 0 or a word is
    // a bad request (400). The type shows who answered: HTML for site pages, JSON for tournament
    // API paths, plain text for paths outside both.
    struct Case {
        std::string path;
        int status;
        const char* type;
    } cases[] = {
        {"/", 200, "text/html"},
        {big + "?page=100", 200, "text/html"},
        {big + "?page=101", 404, "text/html"},
        {big + "?page=0", 400, "text/html"},
        {big + "?page=two", 400, "text/html"},
        {"/t/424242", 404, "text/html"},
        {"/t/x", 404, "text/html"},
        {"/t/", 404, "text/html"},
        {"/api/tournaments/424242", 404, "application/json"},
        {"/api/tournaments/" + std::to_string(bigId_) + "/table?limit=5000", 400, "application/json"},
        {"/api/tournaments/" + std::to_string(bigId_) + "/table?offset=x", 400, "application/json"},
        {"/api/nothing", 404, "text/plain"},
        {"/nothing", 404, "text/plain"},
    };
    for (const Case& k : cases) {
        auto r = c.Get(k.path);
        ASSERT_TRUE(r) << k.path;
        EXPECT_EQ(r->status, k.status) << k.path;
        // Only the start is compared, because a charset may follow the type.
        EXPECT_TRUE(r->get_header_value("Content-Type").starts_with(k.type)) << k.path;
    }
    // The not-found page is in the site's style, with its way back.
    const std::string dom = Dom("/t/424242");
    EXPECT_NE(dom.find("<h1>Not found</h1>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<a href=\"/\">All tournaments</a>"), std::string::npos);
}

TEST_F(BrowserTest, TheApiAnswersInItsDocumentedShape)
{
    httplib::Client c("127.0.0.1", server_->Port());
    auto list = c.Get("/api/tournaments");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->status, 200);
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception; is_object then fails and the body is printed.
    nlohmann::json all = nlohmann::json::parse(list->body, nullptr, false);
    ASSERT_TRUE(all.is_object()) << list->body;
    ASSERT_EQ(all["tournaments"].size(), 3u);
    const std::vector<std::string> keys = {"id", "title", "state", "start", "end", "players", "leader"};
    for (const nlohmann::json& t : all["tournaments"]) {
        std::vector<std::string> have;
        for (auto it = t.begin(); it != t.end(); ++it) have.push_back(it.key());
        // Both lists are sorted, so the order of keys doesn't matter, but a missing key and an
        // extra one both fail.
        std::sort(have.begin(), have.end());
        std::vector<std::string> want = keys;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(have, want) << t.dump();
        EXPECT_TRUE(std::regex_match(t["start"].get<std::string>(),
                                     std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}")));
    }
    // The API does not follow the index page, which puts the sprint first; here the big tournament
    // leads, as in the order Fill added them.
    EXPECT_EQ(all["tournaments"][0]["title"], kBig);
    EXPECT_EQ(all["tournaments"][0]["players"], kBigResults);
    EXPECT_EQ(all["tournaments"][2]["state"], "over");

    auto table = c.Get("/api/tournaments/" + std::to_string(bigId_) + "/table?offset=9998&limit=10");
    ASSERT_TRUE(table);
    nlohmann::json page = nlohmann::json::parse(table->body, nullptr, false);
    ASSERT_TRUE(page.is_object()) << table->body;
    EXPECT_EQ(page["total"], kBigResults);
    EXPECT_EQ(page["offset"], 9998);
    // The limit comes back as it was asked for, although only two rows are left after offset 9998.
    EXPECT_EQ(page["limit"], 10);
    ASSERT_EQ(page["rows"].size(), 2u);
    EXPECT_EQ(page["rows"][1]["alias"], "Player 9999");
    // 9996 players have a better score, so the rank is 9997 even though this is the first row of
    // the answer.
    EXPECT_EQ(page["rows"][0]["rank"], 9997);  // shared with players 9996 and 9997
    EXPECT_EQ(page["rows"][1]["rank"], 10000);
    EXPECT_EQ(page["rows"][1]["score"], 100000 - 9999 / 3);
    EXPECT_FALSE(table->get_header_value("ETag").empty());
}

}  // namespace
