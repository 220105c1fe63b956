#pragma once
// A cpp-httplib server for tests: bound to 127.0.0.1 on a free port at construction, serving on
// its own thread from Start() until Stop() or the destructor, which also joins the thread.
//
// Handlers are added through Http() before Start(). A handler that must stall (to test a
// client's cancellation) waits with Stall(), which returns early once the server is stopping, so
// Stop() never hangs on a handler; every stall is bounded by the time the test gives it.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class CLoopbackHttpServer {
public:
    CLoopbackHttpServer();
    ~CLoopbackHttpServer();
    CLoopbackHttpServer(const CLoopbackHttpServer&) = delete;
    CLoopbackHttpServer& operator=(const CLoopbackHttpServer&) = delete;

    httplib::Server& Http() { return server_; }

    // Starts serving; true once the server accepts connections.
    bool Start();
    void Stop();

    // 0 when binding failed.
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT/" + path.
    std::string Url(const std::string& path) const;

    // Waits up to `limit`; false when the server began stopping meanwhile.
    bool Stall(std::chrono::milliseconds limit);
    bool Stopping() const { return stopping_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable stopped_;
};
