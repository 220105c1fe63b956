#pragma once
// CRouter: which handler answers a request, by method and path. An exact route matches its
// path alone; a prefix route matches every path that starts with its prefix (the longest
// prefix wins, an exact route before any prefix) and hands the remainder to the handler as
// HttpRequest::rest. A GET route also answers HEAD (the server drops the body). A path that no
// route takes gets 404.
//
// A handler runs either on the work pool (the default: anything that touches the database or
// may take time) or on the connection's I/O thread (only what answers at once from memory).
// A work-pool route whose pool queue is full is answered with the route's `busy` reply at once,
// without queueing. An asynchronous handler runs on the I/O thread and must not block: it
// hands its work to a pool of its own and calls `respond` exactly once, from any thread.
//
// Threads: routes are added before the server runs and never change after; Find is then safe
// from any thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "http/HttpReply.h"
#include "http/HttpRequest.h"

class CRouter {
public:
    enum class Runs { OnWorkPool, OnIoThread };
    using Respond = std::function<void(HttpReply)>;
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    using AsyncHandler = std::function<void(const HttpRequest&, Respond)>;

    struct Route {
        std::string method;
        std::string path;
        bool prefix = false;
        Runs runs = Runs::OnWorkPool;
        AsyncHandler handler;
        HttpReply busy;  // the answer when the work pool is full
    };

    // The answer a work-pool route gives when the pool is full, unless it names its own.
    static HttpReply DefaultBusy();

    void Exact(std::string method, std::string path, Handler handler, Runs runs = Runs::OnWorkPool);
    void Prefix(std::string method, std::string prefix, Handler handler, Runs runs = Runs::OnWorkPool);
    void ExactAsync(std::string method, std::string path, AsyncHandler handler);
    // The last route added answers `busy` when its work pool is full.
    void SetBusyReply(HttpReply busy);

    // The route for `method` and `path`, or null; `rest` gets what follows a prefix route's
    // prefix (empty for an exact route).
    const Route* Find(std::string_view method, std::string_view path, std::string& rest) const;

private:
    void Add(Route route);

    std::vector<Route> routes_;
};
