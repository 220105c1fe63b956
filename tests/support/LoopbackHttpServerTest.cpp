/*
 * Tests the loopback server with real httplib clients: one test makes a round trip and checks that
 * the port goes quiet after a stop, the other that stopping cuts a waiting handler short.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "support/LoopbackHttpServer.h"

namespace {

TEST(LoopbackHttpServer, ServesTheTestsHandlersOnLoopbackUntilStopped)
{
    CLoopbackHttpServer server;
    ASSERT_GT(server.Port(), 0);
    server.Http().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("got " + request.body, "text/plain");
    });
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Url("echo"), "http://127.0.0.1:" + std::to_string(server.Port()) + "/echo");

    httplib::Client client("127.0.0.1", server.Port());
    auto result = client.Post("/echo", "a=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "got a=1");

    server.Stop();
    // A new client must connect afresh, so its failure shows that the port no longer serves.
    httplib::Client late("127.0.0.1", server.Port());
    late.set_connection_timeout(std::chrono::seconds(2));
    EXPECT_FALSE(late.Post("/echo", "a=1", "text/plain"));
}

TEST(LoopbackHttpServer, StopEndsAStallingHandler)
{
    auto server = std::make_unique<CLoopbackHttpServer>();
    std::atomic<bool> entered{false};
    // Starts as true, so the last check passes only if Stall() really returned false.
    bool stalledToTheEnd = true;
    server->Http().Get("/stall", [&](const httplib::Request&, httplib::Response& response) {
        entered = true;
        stalledToTheEnd = server->Stall(std::chrono::seconds(30));
        response.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server->Start());
    std::thread client([&] {
        httplib::Client c("127.0.0.1", server->Port());
        c.set_read_timeout(std::chrono::seconds(30));
        (void)c.Get("/stall");
    });
    // Waits up to five seconds (500 times 10 ms) for the handler; stopping before it runs would
    // test nothing.
    for (int i = 0; i < 500 && !entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Not an ASSERT: returning here would destroy a joinable std::thread, which terminates the
    // process.
    EXPECT_TRUE(entered);
    const auto start = std::chrono::steady_clock::now();
    server->Stop();
    client.join();
    // Ten seconds leaves room for a slow machine, yet is well below the 30-second stall.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(stalledToTheEnd);
}

}  // namespace
