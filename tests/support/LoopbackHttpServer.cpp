/*
 * Runs an httplib server on its own thread and lets Stop() wake handlers waiting in Stall(). The
 * port is bound at construction, so Url() can be used before Start(). Nothing resets stopping_, so
 * a stopped server stays stopped.
 */
#include "support/LoopbackHttpServer.h"

CLoopbackHttpServer::CLoopbackHttpServer()
{
    // As quillo-server does: with Nagle's rule the answer's second write waits for the client's
    // delayed acknowledgement, about 40 ms a request.
    server_.set_tcp_nodelay(true);
    const int port = server_.bind_to_any_port("127.0.0.1");
    port_ = port > 0 ? port : 0;
}

CLoopbackHttpServer::~CLoopbackHttpServer() { Stop(); }

bool CLoopbackHttpServer::Start()
{
    if (port_ == 0 || thread_.joinable()) return false;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Listening begins on the other thread, so its state is polled. After five seconds this gives
    // up, leaving the thread for Stop() to join.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void CLoopbackHttpServer::Stop()
{
    {
        // Set under the mutex, so a Stall() about to sleep cannot miss the notification.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string CLoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

bool CLoopbackHttpServer::Stall(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return !stopped_.wait_for(lock, limit, [this] { return stopping_.load(); });
}
