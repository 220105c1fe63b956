// The router's choice of route, the request's decoded parts, and the bounded work pool.
#include "http/Router.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "http/WorkPool.h"

namespace {

// The reply's body is the route's name, so a test learns which route was chosen by running its
// handler. The name is captured by value because the handler outlives this call.
CRouter::Handler Named(std::string name)
{
    return [name](const HttpRequest&) {
        HttpReply r;
        r.body = name;
        return r;
    };
}

// A route's handler hands its reply to a callback. The body is read right after the call, so this
// works only for handlers that reply before they return, as those from Named do.
std::string Answer(const CRouter::Route& route)
{
    std::string body;
    route.handler(HttpRequest{}, [&body](HttpReply r) { body = r.body; });
    return body;
}

TEST(RouterTest, ExactBeforePrefixLongestPrefixFirstAndMethodsApart)
{
    CRouter router;
    router.Exact("GET", "/", Named("root"));
    // The short prefix is added before the longer one, and both before the exact /t/index, so
    // order of registration alone cannot explain the expected matches.
    router.Prefix("GET", "/t/", Named("tour"));
    router.Prefix("GET", "/t/special/", Named("special"));
    router.Exact("GET", "/t/index", Named("index"));
    router.Exact("POST", "/kevor/kvGamePort.jsp", Named("port"));
    // HEAD finds the GET route, while lower-case "get" finds none. For a prefix route rest is what
    // follows the prefix: "/t/12" less "/t/" leaves "12".
    struct Case {
        const char* method;
        const char* path;
        const char* route;  // null: no route
        const char* rest;
    } cases[] = {
        {"GET", "/", "root", ""},
        {"HEAD", "/", "root", ""},
        {"GET", "/t/12", "tour", "12"},
        {"GET", "/t/", "tour", ""},
        {"GET", "/t/special/3", "special", "3"},
        {"GET", "/t/index", "index", ""},
        {"GET", "/t", nullptr, ""},
        {"GET", "/x", nullptr, ""},
        {"POST", "/", nullptr, ""},
        {"GET", "/kevor/kvGamePort.jsp", nullptr, ""},
        {"POST", "/kevor/kvGamePort.jsp", "port", ""},
        {"POST", "/kevor/kvGamePort.jsp/x", nullptr, ""},
        {"get", "/", nullptr, ""},
    };
    for (const Case& c : cases) {
        // Starts filled so that an exact match has to clear it; after a miss its value is not
        // checked.
        std::string rest = "stale";
        const CRouter::Route* route = router.Find(c.method, c.path, rest);
        if (!c.route) {
            EXPECT_EQ(route, nullptr) << c.method << " " << c.path;
            continue;
        }
        ASSERT_NE(route, nullptr) << c.method << " " << c.path;
        EXPECT_EQ(Answer(*route), c.route) << c.path;
        EXPECT_EQ(rest, c.rest) << c.path;
    }
}

TEST(RouterTest, EachRouteKeepsItsOwnBusyReplyAndWhereItRuns)
{
    CRouter router;
    router.Exact("GET", "/a", Named("a"));
    HttpReply busy;
    busy.status = 503;
    busy.body = "STATE=SERVER_BUSY%";
    // This changes the route already added. Route b, added later, keeps the default busy reply,
    // also a 503 but with another body.
    router.SetBusyReply(busy);
    router.Exact("GET", "/b", Named("b"), CRouter::Runs::OnIoThread);
    std::string rest;
    const CRouter::Route* a = router.Find("GET", "/a", rest);
    const CRouter::Route* b = router.Find("GET", "/b", rest);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->busy.body, "STATE=SERVER_BUSY%");
    EXPECT_EQ(a->runs, CRouter::Runs::OnWorkPool);
    EXPECT_EQ(b->busy.status, 503);
    EXPECT_NE(b->busy.body, a->busy.body);
    EXPECT_EQ(b->runs, CRouter::Runs::OnIoThread);
}

TEST(HttpRequestTest, TargetQueryAndHeadersAreDecodedOnce)
{
    HttpRequest r;
    // Two spellings of one header: the lookup ignores case and returns the first, "v1".
    r.headers = {{"Host", "x"}, {"If-None-Match", "\"v1\""}, {"if-none-match", "\"v2\""}};
    r.SetTarget("/t/12?a=1&b=x%20y&a=2&flag");
    EXPECT_EQ(r.path, "/t/12");
    EXPECT_EQ(r.query, "a=1&b=x%20y&a=2&flag");
    ASSERT_TRUE(r.Query("a") && r.Query("b") && r.Query("flag"));
    EXPECT_EQ(*r.Query("a"), "1");  // the first occurrence wins
    EXPECT_EQ(*r.Query("b"), "x y");
    // A name without = is present with an empty value, unlike a missing name, which gives null.
    EXPECT_EQ(*r.Query("flag"), "");
    EXPECT_EQ(r.Query("c"), nullptr);
    ASSERT_NE(r.Header("IF-NONE-MATCH"), nullptr);
    EXPECT_EQ(*r.Header("IF-NONE-MATCH"), "\"v1\"");
    EXPECT_EQ(r.Header("ETag"), nullptr);

    r.SetTarget("/plain");
    EXPECT_EQ(r.path, "/plain");
    EXPECT_EQ(r.query, "");
    EXPECT_EQ(r.Query("a"), nullptr);  // nothing left from the last target
    // A value that cannot be decoded counts as absent and is not passed on raw.
    r.SetTarget("/broken?a=%zz");
    EXPECT_EQ(r.Query("a"), nullptr);
}

TEST(WorkPoolTest, AFullQueueRefusesAtOnceAndStopRunsWhatWasQueued)
{
    // One worker and two queue places: one job running and two waiting make three, and the fourth
    // is refused.
    CWorkPool pool(1, 2);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran{0};
    std::atomic<bool> started{false};
    ASSERT_TRUE(pool.TrySubmit([&] {
        started = true;
        released.wait();
        ++ran;
    }));
    // Waits up to a second (200 times 5 ms) for the worker to take the first job. Until then that
    // job fills a queue place, and the third submit could be refused.
    for (int i = 0; i < 200 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(started);
    EXPECT_TRUE(pool.TrySubmit([&] { ++ran; }));
    EXPECT_TRUE(pool.TrySubmit([&] { ++ran; }));
    EXPECT_EQ(pool.Queued(), 2u);
    EXPECT_EQ(pool.Busy(), 1u);
    auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(pool.TrySubmit([&] { ++ran; }));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    // Must come before Stop, which waits for the queued jobs while the only worker is still
    // blocked on this promise.
    release.set_value();
    pool.Stop();
    EXPECT_EQ(ran, 3);
    EXPECT_FALSE(pool.TrySubmit([&] { ++ran; }));  // a stopped pool takes nothing more
}

}  // namespace
