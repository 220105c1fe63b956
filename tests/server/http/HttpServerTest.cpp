// The real quillo-server over HTTP on 127.0.0.1: routes, the page, limits, slow clients, stop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "server/support/RawSocket.h"
#include "server/support/ServerProcess.h"
#include "support/Process.h"

using namespace servertest;

namespace {

int Connect(int port) { return ConnectTo(port); }

// For bytes that must go out. A failed assertion leaves this function alone, not the test that
// called it.
void Send(int s, const std::string& text) { ASSERT_TRUE(servertest::SendAll(s, text)); }

// Unlike the hostile tests, every test here gets a server already running with default options, on
// a fresh database with one user and one tournament. The metrics test counts on that, as its
// totals start from zero.
class HttpServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        db = "sqlite:" + dir.File("server.sqlite");
        // The alias and the title below carry characters that mean something in HTML, so a test
        // can tell raw output from escaped output.
        ASSERT_EQ(RunAdmin({"--db", db, "user", "add", "alice", "--alias", "Tom & \"Al\" >"}, "secret\n").status, 0);
        ASSERT_EQ(RunAdmin({"--db", db, "tour", "add", "--title", "Cup & 'Co' >", "--days", "3", "--seed", "5"}).status, 0);
        server = std::make_unique<CServerProcess>(db);
        ASSERT_TRUE(server->Started());
    }

    httplib::Client Client() const
    {
        httplib::Client c("127.0.0.1", server->Port());
        c.set_read_timeout(10);
        return c;
    }

    // The server is declared last and so destroyed first, while the directory with its database
    // still exists.
    testsupport::CTempDir dir;
    std::string db;
    std::unique_ptr<CServerProcess> server;
};

TEST_F(HttpServerTest, RoutesThePageTheGamePortAndNothingElse)
{
    httplib::Client c = Client();
    auto list = c.Post("/kevor/kvGamePort.jsp", "login=alice&pass=secret&cmd=getTourList&productid=16",
                       "application/x-www-form-urlencoded");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    // The game gets the title unescaped, in fields that end with #; the page below must escape the
    // same title.
    EXPECT_NE(list->body.find("# Cup & 'Co' ># -# 3.000000# "), std::string::npos) << list->body;
    EXPECT_NE(list->body.find("STATE=OK%ALIAS=Tom & \"Al\" >%"), std::string::npos) << list->body;

    auto page = c.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Cup &amp; &#39;Co&#39; &gt;"), std::string::npos) << page->body;
    // Finding the escaped form is not enough: a raw copy elsewhere on the page would still fail
    // here.
    EXPECT_EQ(page->body.find("Cup & 'Co'"), std::string::npos);

    // The last two come close to the real route, a neighbour and a longer path, so matching by
    // prefix would be noticed.
    for (const char* path : {"/nope", "/kevor/other.jsp", "/kevor/kvGamePort.jsp/x"}) {
        auto r = c.Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << path;
    }
    // The route belongs to a method as well as a path: a GET on the game port and a POST on the
    // page are both unknown, 404 and not 405.
    auto getPort = c.Get("/kevor/kvGamePort.jsp");
    ASSERT_TRUE(getPort);
    EXPECT_EQ(getPort->status, 404);
    auto postRoot = c.Post("/", "x=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(postRoot);
    EXPECT_EQ(postRoot->status, 404);
}

TEST_F(HttpServerTest, HealthMetricsAndHeadAnswer)
{
    // One connection for every request, so the open connections are exactly this one: a client
    // that closes after each answer leaves connections the server has not yet seen close.
    httplib::Client c = Client();
    c.set_keep_alive(true);
    auto health = c.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");
    ASSERT_TRUE(c.Post("/kevor/kvGamePort.jsp", "login=alice&pass=secret&cmd=getTourList", "application/x-www-form-urlencoded"));
    ASSERT_TRUE(c.Post("/kevor/kvGamePort.jsp", "login=alice&pass=wrong&cmd=getTourList", "application/x-www-form-urlencoded"));
    // A command that is markup must be refused and counted under the fixed label invalid.
    ASSERT_TRUE(c.Post("/kevor/kvGamePort.jsp", "login=alice&pass=secret&cmd=<script>", "application/x-www-form-urlencoded"));

    auto metrics = c.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    EXPECT_TRUE(metrics->get_header_value("Content-Type").starts_with("text/plain; version=0.0.4")) ;
    // The count of 4 is healthz plus the three posts; this request is not yet in its own answer.
    // The line end in each text pins the value, so 1 does not match 10. A wrong password still has
    // status 200.
    for (const char* line : {"quillo_requests_total{command=\"getTourList\",state=\"OK\",status=\"200\"} 1\n",
                             "quillo_requests_total{command=\"getTourList\",state=\"LOGIN_FAILED\",status=\"200\"} 1\n",
                             "quillo_requests_total{command=\"invalid\",state=\"BAD_REQUEST\",status=\"400\"} 1\n",
                             "quillo_requests_total{command=\"healthz\",state=\"\",status=\"200\"} 1\n",
                             "quillo_request_seconds_count 4\n", "quillo_open_connections 1\n",
                             "quillo_work_queue_depth 0\n"})
        EXPECT_NE(metrics->body.find(line), std::string::npos) << line << metrics->body;
    EXPECT_EQ(metrics->body.find("script"), std::string::npos);  // no client text as a label

    auto head = c.Head("/");
    auto page = c.Get("/");
    ASSERT_TRUE(head && page);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());
    // HEAD must announce the length a GET would deliver while sending no body, so both requests
    // have to produce a page of the same size.
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(page->body.size()));
}

TEST_F(HttpServerTest, BodiesAreCappedAndBrokenEncodingRefused)
{
    httplib::Client c = Client();
    const std::string creds = "login=alice&pass=secret&cmd=getTourList&x=";
    // The cap is 65,536 bytes for the whole body. The fields before the filler take 42, so this
    // one is 65,578 long and over it.
    auto over = c.Post("/kevor/kvGamePort.jsp", creds + std::string(64 * 1024, 'a'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 413);
    // Here the filler shrinks to 65,494, which makes exactly 65,536: the cap itself is still
    // allowed.
    auto full = c.Post("/kevor/kvGamePort.jsp", creds + std::string(64 * 1024 - creds.size(), 'a'),
                       "application/x-www-form-urlencoded");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 200);
    // A percent sign at the very end, one followed by letters that are not hex digits, and one
    // with a single digit. The first sits in a field the command does not need and is refused all
    // the same.
    for (const char* body : {"login=alice&pass=secret&cmd=getTourList&x=%", "login=al%zzice&pass=secret&cmd=getTourList",
                             "login=alice&pass=%4&cmd=getTourList"}) {
        auto r = c.Post("/kevor/kvGamePort.jsp", body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << body;
        EXPECT_EQ(r->body, "STATE=BAD_REQUEST%") << body;
    }
}

TEST_F(HttpServerTest, SlowClientsAreDroppedAndDoNotHoldOthersUp)
{
    std::vector<int> slow;
    for (int i = 0; i < 8; ++i) {
        int s = Connect(server->Port());
        ASSERT_GE(s, 0);
        // Cut off inside a field name, so the server is left waiting for the rest of the header.
        Send(s, "POST /kevor/kvGamePort.jsp HTTP/1.1\r\nHost: x\r\nContent-Len");
        slow.push_back(s);
    }
    int trickle = Connect(server->Port());
    // This one stalls later: the header is complete, but only 6 of the 1000 promised bytes come.
    Send(trickle, "POST /kevor/kvGamePort.jsp HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nlogin=");

    auto start = std::chrono::steady_clock::now();
    httplib::Client c = Client();
    auto r = c.Post("/kevor/kvGamePort.jsp", "login=alice&pass=secret&cmd=getTourList", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Nine stalled connections are open at this point; a server that dealt with them in turn would
    // answer only after their time-outs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    // Each stalled connection is closed once its read times out.
    for (int s : slow) {
        // The stalled connections time out side by side, so the loop does not wait the full time
        // for each of them.
        EXPECT_EQ(ReadToClose(s, 15).find("<still open>"), std::string::npos);
        close(s);
    }
    EXPECT_EQ(ReadToClose(trickle, 15).find("<still open>"), std::string::npos);
    close(trickle);
}

TEST_F(HttpServerTest, ABodyTrickledInPastItsDeadlineIsRefused)
{
    int s = Connect(server->Port());
    ASSERT_GE(s, 0);
    Send(s, "POST /kevor/kvGamePort.jsp HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n");
    // One byte a second keeps every read within its time-out; the whole body takes too long.
    auto start = std::chrono::steady_clock::now();
    bool answered = false;
    // At most 30 of the 100 bytes are sent, so the body can never be completed and only the
    // deadline can bring an answer.
    for (int i = 0; i < 30 && !answered; ++i) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the whole test program.
        if (send(s, "a", 1, MSG_NOSIGNAL) != 1) break;
        pollfd p{s, POLLIN, 0};
        // The poll is also the pause of one second between bytes, and it returns early when the
        // answer comes.
        answered = poll(&p, 1, 1000) > 0;
    }
    // Taken before reading to the close, so the keep-alive wait does not count against the
    // deadline.
    const auto waited = std::chrono::steady_clock::now() - start;
    // The refused connection ends by the keep-alive time-out at the latest (5 s).
    const std::string answer = ReadToClose(s, 10);
    close(s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 408")) << answer;
    EXPECT_EQ(answer.find("<still open>"), std::string::npos) << answer;
    EXPECT_LT(waited, std::chrono::seconds(13));
}

TEST_F(HttpServerTest, SigtermFinishesTheRequestInFlight)
{
    const std::string body = "login=alice&pass=secret&cmd=getTourList&productid=16";
    int s = Connect(server->Port());
    ASSERT_GE(s, 0);
    // The length announces all 52 bytes but 10 are sent, up to login=alic. With Connection: close
    // the answer is followed by the end of the connection, which ReadToClose waits for.
    Send(s, "POST /kevor/kvGamePort.jsp HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the request is being read

    // Stop waits for the server to exit, and the server waits for this request, so it needs a
    // thread of its own; called here it would block the rest of the body.
    std::thread stop([&] { EXPECT_EQ(server->Stop(), 0); });
    // Lets the stop begin before the body is completed. Without the pause the request might be
    // over before the signal came.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Send(s, body.substr(10));
    std::string answer = ReadToClose(s, 10);
    close(s);
    // The checks on the output and the closed port hold only once the process has ended.
    stop.join();

    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_NE(answer.find("STATE=OK%ALIAS="), std::string::npos) << answer;
    EXPECT_NE(server->Output().find("stopped"), std::string::npos);
    EXPECT_LT(Connect(server->Port()), 0);  // no longer listening
}

}  // namespace
