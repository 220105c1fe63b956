/*
 * Keeps routes in the order they were added and finds one by a linear scan. Plain handlers are
 * wrapped as asynchronous ones, so a caller invokes each route the same way, and each starts with
 * the default busy reply until SetBusyReply replaces it.
 */
#include "http/Router.h"

namespace {

CRouter::AsyncHandler Wrap(CRouter::Handler handler)
{
    // Calls `respond` before returning, on the thread that runs the handler.
    return [handler = std::move(handler)](const HttpRequest& request, CRouter::Respond respond) {
        respond(handler(request));
    };
}

}  // namespace

HttpReply CRouter::DefaultBusy()
{
    HttpReply busy;
    busy.status = 503;
    busy.body = "The server is busy; try again in a moment.\n";
    busy.headers.emplace_back("Retry-After", "1");
    busy.reason = "work queue full";
    return busy;
}

void CRouter::Exact(std::string method, std::string path, Handler handler, Runs runs)
{
    Add({std::move(method), std::move(path), false, runs, Wrap(std::move(handler)), DefaultBusy()});
}

void CRouter::Prefix(std::string method, std::string prefix, Handler handler, Runs runs)
{
    Add({std::move(method), std::move(prefix), true, runs, Wrap(std::move(handler)), DefaultBusy()});
}

void CRouter::ExactAsync(std::string method, std::string path, AsyncHandler handler)
{
    Add({std::move(method), std::move(path), false, Runs::OnIoThread, std::move(handler), DefaultBusy()});
}

void CRouter::SetBusyReply(HttpReply busy)
{
    // Must directly follow the call that added the route; with no routes yet it does nothing.
    if (!routes_.empty()) routes_.back().busy = std::move(busy);
}

void CRouter::Add(Route route) { routes_.push_back(std::move(route)); }

// The pointer refers into routes_, so adding a route later may invalidate it. When nothing
// matches, `rest` is left as it was.
const CRouter::Route* CRouter::Find(std::string_view method, std::string_view path,
                                    std::string& rest) const
{
    if (method == "HEAD") method = "GET";
    const Route* best = nullptr;
    for (const Route& r : routes_) {
        if (r.method != method) continue;
        if (!r.prefix && r.path == path) {
            rest.clear();
            return &r;
        }
        // With prefixes /a/ and /a/b/, the path /a/b/c picks the second and leaves c in `rest`; of
        // equal prefixes the first added wins.
        if (r.prefix && path.starts_with(r.path) && (!best || r.path.size() > best->path.size()))
            best = &r;
    }
    if (best) rest = path.substr(best->path.size());
    return best;
}
