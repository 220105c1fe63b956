/*
 * Drives CHttpConnection against servers on the local machine and checks what a caller sees: the
 * result of Post, the text in Response and the fields FindField cuts out of it. A fixture test
 * registers its handlers, starts the server, connects and posts; the handlers share the test's
 * local variables by reference, and since Post blocks until the exchange ends, the test reads them
 * afterwards. Later tests turn to refused URLs, broken peers and a Close from a second thread,
 * where a failed Post must also leave an empty Response.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tournament/HttpConnection.h"
#include "support/LoopbackHttpServer.h"
#include "support/RawTcpServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kPage = "kevor/kvGamePort.jsp";
const CWString kFormHeader(u"Content-Type: application/x-www-form-urlencoded");

std::u16string Units(const CWString& s) { return std::u16string(s.Text()); }

class HttpConnectionTest : public ::testing::Test {
protected:
    bool ConnectTo(const std::string& url) { return connection.Connect(CWString(url.c_str()), kFormHeader, CWString("POST")); }
    bool StartAndConnect()
    {
        // The order matters: the URL is built only once Start has succeeded, as it has to lead to
        // the running server.
        return server.Start() && ConnectTo(server.Url(kPage));
    }
    void Answer(const std::string& text)
    {
        // The text is captured by value because the handler outlives this call. kPage has no
        // leading slash, so the route adds one.
        server.Http().Post("/" + std::string(kPage), [text](const httplib::Request&, httplib::Response& response) {
            response.set_content(text, "text/html");
        });
    }

    // Members are destroyed in reverse order, so the connection goes before the server it talks
    // to.
    CLoopbackHttpServer server;
    CHttpConnection connection;
};

TEST_F(HttpConnectionTest, PostsTheBodyWithItsHeadersAndKeepsTheWholeAnswer)
{
    std::atomic<int> requests{0};
    std::string method, body, contentType, agent;
    // The two ports start out different, so the comparison at the end cannot pass unless the
    // handler ran for both requests.
    int firstPort = 0, lastPort = -1;
    server.Http().Post("/" + std::string(kPage), [&](const httplib::Request& request, httplib::Response& response) {
        method = request.method;
        body = request.body;
        contentType = request.get_header_value("Content-Type");
        agent = request.get_header_value("User-Agent");
        (requests == 0 ? firstPort : lastPort) = request.remote_port;
        // The counter rises only here, after the port was stored: the first request sees 0, fills
        // firstPort and gets the OK answer; the second sees 1, fills lastPort and gets the
        // failure.
        response.set_content(++requests == 1 ? "STATE=OK%ALIAS=alice%" : "STATE=LOGIN_FAILED%", "text/html");
    });
    ASSERT_TRUE(StartAndConnect());

    ASSERT_TRUE(connection.Post(CWString(u"login=alice&pass=x&cmd=getTourList&productid=16")));
    EXPECT_EQ(method, "POST");
    EXPECT_EQ(body, "login=alice&pass=x&cmd=getTourList&productid=16");
    EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(agent, platform::CHttpTransfer::UserAgent());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(agent.rfind("Quillo/", 0), 0u);
    EXPECT_EQ(Units(connection.Response()), u"STATE=OK%ALIAS=alice%");
    CWString value;
    ASSERT_TRUE(connection.FindField(CWString("ALIAS"), CWString("%"), value));
    EXPECT_EQ(Units(value), u"alice");

    // The second answer replaces the first, over the same connection.
    ASSERT_TRUE(connection.Post(CWString(u"cmd=getTourList")));
    EXPECT_EQ(Units(connection.Response()), u"STATE=LOGIN_FAILED%");
    // ALIAS was only in the first answer; finding it now would mean old text had survived the
    // second Post.
    EXPECT_FALSE(connection.FindField(CWString("ALIAS"), CWString("%"), value));
    ASSERT_TRUE(connection.FindField(CWString("STATE"), CWString("%"), value));
    EXPECT_EQ(Units(value), u"LOGIN_FAILED");
    // An equal client port shows that the second request reused the open connection.
    EXPECT_EQ(lastPort, firstPort);
}

TEST_F(HttpConnectionTest, JoinsAnAnswerSentInManySmallPieces)
{
    // 3000 chunks of a numbered line, then the state: any reordering or loss shows.
    std::string expected;
    for (int i = 0; i < 3000; ++i) expected += std::to_string(i) + ";";
    // The explicit length 3 is needed: built from the bare literal, the string would end at the
    // zero byte and hold just "z".
    expected += std::string("z\0z", 3) + "STATE=OK%";
    server.Http().Post("/" + std::string(kPage), [](const httplib::Request&, httplib::Response& response) {
        // The provider is called after the handler has returned, so its counter lives on the heap,
        // shared by the copies of the lambda.
        auto next = std::make_shared<int>(0);
        response.set_chunked_content_provider("text/html", [next](size_t, httplib::DataSink& sink) {
            if (*next < 3000) {
                const std::string piece = std::to_string((*next)++) + ";";
                return sink.write(piece.data(), piece.size());
            }
            const std::string tail = std::string("z\0z", 3) + "STATE=OK%";
            sink.write(tail.data(), tail.size());
            sink.done();
            return true;
        });
    });
    ASSERT_TRUE(StartAndConnect());
    ASSERT_TRUE(connection.Post(CWString(u"x=1")));
    std::string zeroRead = expected;
    // The tail is "z", the zero byte, "z" and the nine characters of "STATE=OK%", so the zero byte
    // is 1 + 1 + 9 = 11 places from the end.
    zeroRead[zeroRead.size() - 11] = '0';  // the zero byte reads as the digit
    EXPECT_EQ(connection.Response().ToUtf8(), zeroRead);
    CWString state;
    // The field follows the zero byte and a "z" directly, so the search must get past both.
    ASSERT_TRUE(connection.FindField(CWString("STATE"), CWString("%"), state));
    EXPECT_EQ(Units(state), u"OK");
}

TEST_F(HttpConnectionTest, AnswersAreCappedAtOneMebibyte)
{
    struct Case {
        const char* name;
        size_t size;
        bool chunked;
        bool arrives;
    };
    const Case cases[] = {
        {"exactly the cap", CHttpConnection::kMaxResponseBytes, false, true},
        {"one byte over", CHttpConnection::kMaxResponseBytes + 1, false, false},
        {"chunked, far over", 8 * CHttpConnection::kMaxResponseBytes, true, false},
    };
    // The handler is registered once, before the server starts; it reads the running case through
    // this pointer, which the loop sets before each Post.
    const Case* current = nullptr;
    server.Http().Post("/" + std::string(kPage), [&](const httplib::Request&, httplib::Response& response) {
        const size_t size = current->size;
        if (!current->chunked) {
            response.set_content(std::string(size, 'a'), "text/html");
            return;
        }
        // A chunked answer announces no length, so the limit has to take effect while the data is
        // being received.
        response.set_chunked_content_provider("text/html", [size](size_t offset, httplib::DataSink& sink) {
            if (offset >= size) {
                sink.done();
                return true;
            }
            const std::string block(65536, 'b');
            return sink.write(block.data(), block.size());
        });
    });
    ASSERT_TRUE(StartAndConnect());
    for (const Case& c : cases) {
        current = &c;
        ASSERT_TRUE(ConnectTo(server.Url(kPage)));
        ASSERT_TRUE(connection.Post(CWString(u"x=1")) == c.arrives) << c.name;
        // An answer over the limit leaves nothing behind, not its first part.
        EXPECT_EQ(static_cast<size_t>(connection.Response().Length()), c.arrives ? c.size : 0) << c.name;
    }
}

TEST_F(HttpConnectionTest, AnyPageCountsAndRedirectsAreNotFollowed)
{
    server.Http().Post("/" + std::string(kPage), [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("<html>Internal Server Error</html>", "text/html");
    });
    server.Http().Post("/moved", [](const httplib::Request&, httplib::Response& response) {
        // The redirect points at its own page: a client that followed it would send another
        // request instead of handing back this body.
        response.set_redirect("/moved");
        response.set_content("moved", "text/plain");
    });
    ASSERT_TRUE(StartAndConnect());
    ASSERT_TRUE(connection.Post(CWString(u"x=1")));
    EXPECT_EQ(Units(connection.Response()), u"<html>Internal Server Error</html>");

    ASSERT_TRUE(ConnectTo(server.Url("moved")));
    ASSERT_TRUE(connection.Post(CWString(u"x=1")));
    EXPECT_EQ(Units(connection.Response()), u"moved");
}

TEST_F(HttpConnectionTest, TransportFailuresFailThePost)
{
    // A good answer is ready, so a Post that reached this page by mistake would succeed and be
    // noticed.
    Answer("STATE=OK%");
    ASSERT_TRUE(server.Start());
    const int port = server.Port();

    EXPECT_FALSE(connection.Post(CWString(u"x=1"))) << "not connected";
    EXPECT_FALSE(ConnectTo("ftp://127.0.0.1/x"));
    EXPECT_FALSE(ConnectTo(""));
    EXPECT_FALSE(connection.Post(CWString(u"x=1"))) << "a refused Connect leaves no handles";

    // Nobody speaks TLS on the plain port: the https URL is taken, and fails at once.
    ASSERT_TRUE(ConnectTo("https://127.0.0.1:" + std::to_string(port) + "/" + kPage));
    const auto start = Clock::now();
    EXPECT_FALSE(connection.Post(CWString(u"x=1")));
    // The limit tells a failed handshake from one that merely ran into a long timeout.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(connection.Response().Length(), 0);

    server.Stop();
    // Connect succeeds with no listener on the port, so the failure shows only in Post.
    ASSERT_TRUE(ConnectTo("http://127.0.0.1:" + std::to_string(port) + "/" + kPage));
    EXPECT_FALSE(connection.Post(CWString(u"x=1"))) << "nobody listening";
}

TEST(HttpConnectionRaw, GarbageAndSilentPeersFail)
{
    struct Case {
        const char* name;
        std::function<void(int)> behaviour;
    };
    const Case cases[] = {
        {"closed at once", [](int) {}},
        {"closed after the request", [](int s) { CRawTcpServer::ReadRequest(s); }},
        {"garbage", [](int s) {
             CRawTcpServer::ReadRequest(s);
             // The text after the blank line looks like a valid body; without a proper status line
             // it must not be taken for an answer.
             const std::string page = "\x01\x02garbage\r\n\r\nSTATE=OK%";
             CRawTcpServer::SendAll(s, page.data(), page.size());
         }},
    };
    for (const Case& c : cases) {
        CRawTcpServer peer;
        ASSERT_TRUE(peer.Start(c.behaviour));
        CHttpConnection connection;
        ASSERT_TRUE(connection.Connect(CWString(("http://127.0.0.1:" + std::to_string(peer.Port()) + "/p").c_str()),
                                       kFormHeader, CWString("POST")));
        EXPECT_FALSE(connection.Post(CWString(u"x=1"))) << c.name;
        EXPECT_EQ(connection.Response().Length(), 0) << c.name;
    }
}

// Close from another thread, once the server holds the request in the given stall.
TEST_F(HttpConnectionTest, CloseFromAnotherThreadCancelsAStalledTransferAtOnce)
{
    enum class Stall { BeforeHeaders, MidBody, Trickle };
    // Both flags are atomic because the server's handler, the cancelling thread and the test use
    // them at the same time.
    std::atomic<Stall> stall{Stall::BeforeHeaders};
    std::atomic<bool> holding{false};
    server.Http().Post("/" + std::string(kPage), [&](const httplib::Request&, httplib::Response& response) {
        if (stall == Stall::BeforeHeaders) {
            holding = true;
            server.Stall(milliseconds(20000));
            response.set_content("STATE=OK%", "text/html");
            return;
        }
        if (stall == Stall::MidBody) {
            response.set_content_provider(1000, "text/html", [&](size_t offset, size_t, httplib::DataSink& sink) {
                // The first call sends 200 of the promised 1000 bytes; the next arrives with
                // offset 200 and stalls, leaving the client in the middle of the body.
                if (offset == 0) return sink.write(std::string(200, 'y').c_str(), 200);
                holding = true;
                server.Stall(milliseconds(20000));
                return false;
            });
            return;
        }
        // A byte every 50 ms, never the whole length.
        response.set_content_provider(1000, "text/html", [&](size_t offset, size_t, httplib::DataSink& sink) {
            // Bytes keep coming, so a timeout on silence alone would not end this transfer; at 50
            // ms a byte the whole would take about 50 seconds.
            if (offset >= 3) holding = true;
            if (offset > 0 && !server.Stall(milliseconds(50))) return false;
            return sink.write("x", 1);
        });
    });
    ASSERT_TRUE(server.Start());
    for (Stall kind : {Stall::BeforeHeaders, Stall::MidBody, Stall::Trickle}) {
        stall = kind;
        holding = false;
        ASSERT_TRUE(ConnectTo(server.Url(kPage)));
        Clock::time_point closedAt;
        std::thread canceller([&] {
            // Waits at most 1000 times 5 ms, then closes anyway, so a request that never arrives
            // cannot block the test here.
            for (int i = 0; i < 1000 && !holding; ++i) std::this_thread::sleep_for(milliseconds(5));
            std::this_thread::sleep_for(milliseconds(100));
            // Taken before Close, so the measured latency includes the call itself.
            closedAt = Clock::now();
            connection.Close();
        });
        const bool posted = connection.Post(CWString(u"x=1"));
        const auto returnedAt = Clock::now();
        // closedAt is a plain variable written by the other thread; only after the join may it be
        // read.
        canceller.join();
        EXPECT_TRUE(holding);
        EXPECT_FALSE(posted);
        const double latencyMs = std::chrono::duration<double, std::milli>(returnedAt - closedAt).count();
        std::printf("cancel latency (stall %d): %.2f ms\n", static_cast<int>(kind), latencyMs);
        EXPECT_LT(latencyMs, 1000.0);
        // In the later two stalls part of the body had already been sent; a cancelled Post must
        // not expose it.
        EXPECT_EQ(connection.Response().Length(), 0);
        EXPECT_FALSE(connection.Post(CWString(u"x=1"))) << "closed until the next Connect";
    }
}

}  // namespace
