#pragma once
// CHttpServer: HTTP/1.1 on Boost.Beast over Boost.Asio, plain or over TLS (OpenSSL). A few I/O threads own every connection
// (keep-alive, any number of requests each); a request is read whole within HttpLimits, then
// handed to the route CRouter finds. Routes that run on the work pool get a job there, or, when
// its queue is full, their busy reply at once. Every answer is written to the access log and
// counted in the metrics.
//
// Threads: Bind, then Run on the calling thread, which starts `ioThreads - 1` more and blocks
// until Stop (any thread, any number of times, also before Run) has taken effect: accepting
// ends, idle connections close, requests being read get a short grace, requests in flight are
// answered, and after HttpLimits::stopLimit whatever is left is closed. The work pool must
// outlive Run; stop it after Run returns and before the server is destroyed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "http/AccessLog.h"
#include "http/HttpLimits.h"

class CRouter;
class CWorkPool;
class CServerMetrics;

class CHttpServer {
public:
    CHttpServer(const CRouter& router, CWorkPool& work, CServerMetrics& metrics,
                const CAccessLog& log, size_t ioThreads, HttpLimits limits = {});
    ~CHttpServer();
    CHttpServer(const CHttpServer&) = delete;
    CHttpServer& operator=(const CHttpServer&) = delete;

    // Serves HTTPS with the PEM certificate chain and key (TLS 1.2 and later); before Bind.
    // False with `error` set when either cannot be used.
    bool EnableTls(const std::string& certFile, const std::string& keyFile, std::string& error);
    // Listens on `host`:`port` (0 picks a free port); false with `error` set when it cannot,
    // for instance when another process listens there already (no port sharing).
    bool Bind(const std::string& host, int port, std::string& error);
    int Port() const { return port_; }
    bool Run();
    void Stop();

    size_t OpenConnections() const;

    class CImpl;

private:
    std::unique_ptr<CImpl> impl_;
    int port_ = 0;
};
