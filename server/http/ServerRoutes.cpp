/*
 * Connects three addresses to the objects that answer them, and builds the health and metrics
 * replies itself. The lambdas hold references to the handler, the database and the metrics, so
 * those objects must outlive the router's use of them.
 */
#include "http/ServerRoutes.h"

#include "http/GamePortHandler.h"
#include "http/Router.h"
#include "http/ServerMetrics.h"
#include "net/GamePortNames.h"

namespace {

HttpReply Health(CDatabase& db)
{
    HttpReply reply;
    reply.command = "healthz";
    reply.headers.emplace_back("Cache-Control", "no-store");
    std::unique_ptr<CDbTransaction> txn = db.Begin(CDatabase::Mode::Read);
    TourRow none;
    // Any answer from the engine will do; tournament 0 never exists.
    DbStatus s = txn ? txn->FindTour(0, none) : DbStatus::Failed;
    // NotFound counts as healthy, since the engine had to run the read to say so. A null
    // transaction was turned into Failed above and ends in the 503.
    if (s == DbStatus::Ok || s == DbStatus::NotFound) {
        reply.body = "ok\n";
        return reply;
    }
    reply.status = 503;
    reply.body = "the database does not answer\n";
    reply.reason = txn ? "the database failed a read" : "no database connection";
    return reply;
}

}  // namespace

void CServerRoutes::Add(CRouter& router, CGamePortHandler& gamePort,
                        CDatabase& db, CServerMetrics& metrics)
{
    // The handler queues its own database work and hashes, so it starts on the I/O thread.
    router.ExactAsync("POST", std::string("/") + net::kGamePortPath,
                      [&gamePort](const HttpRequest& r, CRouter::Respond respond) {
                          gamePort.HandleAsync(r.body, r.clientAddress, std::move(respond));
                      });
    router.Exact("GET", "/healthz", [&db](const HttpRequest&) { return Health(db); });
    // The handler itself makes no database call, so it can run on the I/O thread.
    router.Exact("GET", "/metrics", [&metrics](const HttpRequest&) {
        HttpReply reply;
        reply.body = metrics.Text();
        reply.contentType = "text/plain; version=0.0.4; charset=utf-8";
        reply.command = "metrics";
        return reply;
    }, CRouter::Runs::OnIoThread);
}
