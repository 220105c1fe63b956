#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/RecordGrammar.h"
#include "tournament/GamePort.h"
#include "tournament/HttpConnection.h"
#include "tournament/ResponseText.h"

namespace {

// A listening socket on 127.0.0.1 that never accepts: the kernel completes the handshake, the
// request goes out, and no answer ever comes (a stall before the headers).
class SilentListener {
public:
    SilentListener()
    {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (socket_ >= 0 && bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            listen(socket_, 64) == 0 && getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentListener()
    {
        if (socket_ >= 0) close(socket_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/kevor/kvGamePort.jsp"; }
    bool Ok() const { return port_ != 0; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// From Close on another thread to the stalled Post returning (the bound is 100 ms).
void BM_CloseCancelsStalledPost(benchmark::State& state)
{
    SilentListener listener;
    if (!listener.Ok()) {
        state.SkipWithError("no listening socket");
        return;
    }
    for (auto _ : state) {
        CHttpConnection connection;
        if (!ConnectGamePort(connection, CWString(listener.Url().c_str()))) {
            state.SkipWithError("connect failed");
            return;
        }
        std::chrono::steady_clock::time_point closedAt;
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            closedAt = std::chrono::steady_clock::now();
            connection.Close();
        });
        const bool posted = connection.Post(CWString(u"cmd=getTourList&productid=16"));
        const auto returnedAt = std::chrono::steady_clock::now();
        canceller.join();
        benchmark::DoNotOptimize(posted);
        state.SetIterationTime(std::chrono::duration<double>(returnedAt - closedAt).count());
    }
}
BENCHMARK(BM_CloseCancelsStalledPost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Reading the largest answer the cap lets through: a score table of about 1 MiB.
void BM_ReadOneMebibyteTable(benchmark::State& state)
{
    std::string bytes;
    for (int i = 0; bytes.size() < CHttpConnection::kMaxResponseBytes - 64; ++i)
        bytes += "player" + std::to_string(i) + "# " + std::to_string(i * 7) + "# 1.250000 <br>";
    bytes += "STATE=OK%";
    for (auto _ : state) {
        const CWString page = DecodeResponseBytes(bytes);
        std::vector<ScoreRecord> received;
        benchmark::DoNotOptimize(ReadTournamentTable(page, received));
        benchmark::DoNotOptimize(received.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadOneMebibyteTable)->Unit(benchmark::kMillisecond);

// One request and its answer on a kept-alive loopback connection: what every step of a
// synchronisation pays on top of the server's own work.
void BM_PostRoundTripOnLoopback(benchmark::State& state)
{
    httplib::Server server;
    server.set_tcp_nodelay(true);  // as quillo-server; without it each answer waits ~40 ms
    server.Post("/kevor/kvGamePort.jsp", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("1# Cup# -# 7.000000# -1.500000# -# 5 <br>STATE=OK%ALIAS=annie%", "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CHttpConnection connection;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/kevor/kvGamePort.jsp";
    if (port <= 0 || !ConnectGamePort(connection, CWString(url.c_str()))) state.SkipWithError("no server");
    for (auto _ : state) {
        if (!connection.Post(CWString(u"login=annie&pass=pw&cmd=getTourList&productid=16"))) {
            state.SkipWithError("post failed");
            break;
        }
    }
    connection.Close();
    server.stop();
    serving.join();
}
BENCHMARK(BM_PostRoundTripOnLoopback)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
