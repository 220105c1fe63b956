#pragma once
// CHttpServer: the HTTP front of quillo-server on cpp-httplib. POST /kevor/kvGamePort.jsp goes
// to the game-port handler, GET / to the status page, every other path is 404. Limits: a body
// over kMaxBody gets 413, reads and writes time out, idle keep-alive connections close, and at
// most `threads` connections are served with as many again waiting (CConnectionQueue). A body
// must arrive whole within kBodySeconds (408), however slowly its bytes trickle.
//
// Threads: Run blocks on the calling thread until Stop, which any thread (a signal watcher)
// may call; Run returns once the requests in flight have been answered.
#include <atomic>
#include <memory>
#include <string>

#include "http/GamePortHandler.h"

namespace httplib {
class Server;
struct Request;
class ContentReader;
}
class CConnectionQueue;
class CStatusPage;

class CHttpServer {
public:
    static constexpr size_t kMaxBody = 64 * 1024;
    static constexpr int kTimeoutSeconds = 5;
    static constexpr size_t kMaxRequestsPerConnection = 10000;
    static constexpr int kBodySeconds = 10;  // a whole request body, however it trickles in

    CHttpServer(CGamePortHandler& handler, CStatusPage& page, size_t threads);
    ~CHttpServer();

    // Binds `host`:`port` (0 picks a free port); false with `error` set when it cannot.
    bool Bind(const std::string& host, int port, std::string& error);
    int Port() const { return port_; }
    bool Run();
    // Ends Run once the requests in flight are answered. Before Run has begun it does nothing:
    // the caller asks again until Run has returned.
    void Stop();

private:
    void Route();
    // Reads the game-port body within the limits: 0, or the HTTP status that refuses it.
    static int ReadBody(const httplib::Request& req, const httplib::ContentReader& read,
                        std::string& body);

    CGamePortHandler& handler_;
    CStatusPage& page_;
    size_t threads_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::atomic<CConnectionQueue*> queue_{nullptr};
    std::atomic<bool> stopSent_{false};
};
