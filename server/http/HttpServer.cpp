#include "http/HttpServer.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdlib>

#include "http/ConnectionQueue.h"
#include "http/StatusPage.h"
#include "net/GamePortNames.h"

namespace {

// httplib listens with a backlog of 5, so a burst of clients connecting at once overflows the
// kernel's accept queue and some of their first requests are lost. Listening again on the same
// socket widens the queue (Linux keeps the socket and takes the new backlog).
class CListeningServer : public httplib::Server {
public:
    void WidenBacklog(int backlog)
    {
        socket_t s = svr_sock_;
        if (s != INVALID_SOCKET) ::listen(s, backlog);
    }
};

constexpr int kBacklog = 1024;

}  // namespace

CHttpServer::CHttpServer(CGamePortHandler& handler, CStatusPage& page, size_t threads)
    : handler_(handler), page_(page), threads_(threads), server_(std::make_unique<CListeningServer>())
{
    server_->new_task_queue = [this] {
        auto* queue = new CConnectionQueue(threads_, threads_);
        queue_ = queue;
        return queue;
    };
    server_->set_payload_max_length(kMaxBody);
    server_->set_read_timeout(kTimeoutSeconds);
    server_->set_write_timeout(kTimeoutSeconds);
    server_->set_keep_alive_timeout(kTimeoutSeconds);
    server_->set_keep_alive_max_count(kMaxRequestsPerConnection);
    server_->set_tcp_nodelay(true);
    Route();
}

CHttpServer::~CHttpServer() = default;

void CHttpServer::Route()
{
    // Read through a content reader: the plain handler would cap form bodies at 8 KiB itself,
    // below what a long game's log may need. The reader stops once past kMaxBody.
    server_->Post(std::string("/") + net::kGamePortPath, [this](const httplib::Request& req,
                                                               httplib::Response& res,
                                                               const httplib::ContentReader& read) {
        std::string body;
        if (int refused = ReadBody(req, read, body)) {
            res.status = refused;
            res.set_header("Connection", "close");
            return;
        }
        HttpReply reply = handler_.Handle(body, req.remote_addr);
        res.status = reply.status;
        res.set_content(reply.body, "text/plain; charset=utf-8");
    });
    server_->Get("/", [this](const httplib::Request&, httplib::Response& res) {
        HttpReply reply = page_.Render();
        res.status = reply.status;
        res.set_content(reply.body, "text/html; charset=utf-8");
    });
    server_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            res.set_content("STATE=SERVER_ERROR%", "text/plain; charset=utf-8");
        });
}

int CHttpServer::ReadBody(const httplib::Request& req, const httplib::ContentReader& read,
                          std::string& body)
{
    // httplib's time-out is per read, so a client trickling bytes would never meet it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBodySeconds);
    bool late = false;
    bool whole = read([&](const char* data, size_t size) {
        body.append(data, size);
        late = std::chrono::steady_clock::now() > deadline;
        return body.size() <= kMaxBody && !late;
    });
    if (whole) return 0;
    if (late) return 408;
    uint64_t declared = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
    return body.size() > kMaxBody || declared > kMaxBody ? 413 : 400;
}

bool CHttpServer::Bind(const std::string& host, int port, std::string& error)
{
    bool ok = port == 0 ? (port_ = server_->bind_to_any_port(host)) > 0
                        : server_->bind_to_port(host, port_ = port);
    if (!ok) error = "cannot listen on " + host + ":" + std::to_string(port);
    else static_cast<CListeningServer&>(*server_).WidenBacklog(kBacklog);
    return ok;
}

bool CHttpServer::Run() { return server_->listen_after_bind(); }

void CHttpServer::Stop()
{
    if (CConnectionQueue* queue = queue_.load()) queue->Release();
    // httplib's stop does nothing before the server runs and must not run twice once it does.
    if (server_->is_running() && !stopSent_.exchange(true)) server_->stop();
}
