// The standings page of a tournament with 10 000 results: page 1 and the last page as the
// server answers them (the queries in one read transaction, then the HTML), the HTML alone,
// and, as the anchor, the same 100 rows read straight through SQLite's C API with none of our
// layers. Goal: page 1 in at most 10 ms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <ctime>
#include <memory>

#include "http/HttpRequest.h"
#include "site/PageRenderer.h"
#include "site/Site.h"
#include "site/StandingsQuery.h"
#include "store/Database.h"
#include "support/TempDir.h"

namespace {

constexpr int kResults = 10000;

// The filled database and what the benchmarks need to address it; `path` lets the anchor open the
// same file on a connection of its own.
struct Filled {
    testsupport::CTempDir dir;
    std::string path;
    std::unique_ptr<CDatabase> db;
    int64_t tour = 0;
    int64_t now = 0;
};

Filled& Data()
{
    // The static initialiser runs the lambda on the first call only, so the benchmarks share one
    // filling and its cost falls outside their timed loops. The object is never deleted, so the
    // reference stays good until the process ends.
    static Filled* f = [] {
        auto* d = new Filled();
        d->path = d->dir.File("site.sqlite");
        std::string error;
        d->db = OpenDatabase("sqlite:" + d->path, error);
        if (!d->db || d->db->Migrate(error) != DbStatus::Ok) return d;
        d->now = std::time(nullptr);
        // One transaction holds the tournament and all results, which spares a commit per row.
        auto txn = d->db->Begin(CDatabase::Mode::Write);
        TourRow t{0, "Bench & \"Cup\"", d->now - 86400, 30, 1, 10};
        txn->AddTour(t);
        d->tour = t.id;
        for (int i = 0; i < kResults; ++i) {
            UserRow u;
            u.name = "u" + std::to_string(i);
            u.alias = "Player " + std::to_string(i) + " & Co";
            u.passHash = "none";
            txn->AddUser(u);
            // The integer division gives three players in a row the same score: i = 0 to 2 get
            // 1000000, i = 3 to 5 get 999993. The days grow with i, so they settle the order
            // within each tie.
            txn->SaveBestResult({t.id, u.id, static_cast<uint32_t>(1000000 - i / 3 * 7), 0.5 + i * 1e-5, "A10/"});
        }
        txn->Commit();
        return d;
    }();
    return *f;
}

void Page(benchmark::State& state, int64_t page)
{
    Filled& d = Data();
    if (!d.db) {
        state.SkipWithError("no database");
        return;
    }
    // The site's clock is held at the time of filling, so each iteration renders for the same
    // moment.
    CSite site(*d.db, [&d] { return d.now; });
    HttpRequest request;
    request.method = "GET";
    request.SetTarget("/t/" + std::to_string(d.tour) + "?page=" + std::to_string(page));
    // The handler is called directly, with no routing before it, so the tournament id is put into
    // `rest` by hand.
    request.rest = std::to_string(d.tour);
    size_t bytes = 0;
    for (auto _ : state) {
        HttpReply reply = site.Tournament(request);
        if (reply.status != 200) state.SkipWithError("not 200");
        bytes = reply.body.size();
        benchmark::DoNotOptimize(reply.body.data());
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
}

void BM_SitePage1(benchmark::State& state) { Page(state, 1); }
// At 100 rows a page this asks for page 10000 / 100 = 100; the division leaves no remainder, so
// that page is a full one.
void BM_SiteLastPage(benchmark::State& state) { Page(state, kResults / CPageRenderer::kRowsPerPage); }

void BM_SiteRenderOnly(benchmark::State& state)
{
    Filled& d = Data();
    auto txn = d.db->Begin(CDatabase::Mode::Read);
    TablePage page;
    // The rows are loaded once, ahead of the loop, so that only the making of the HTML is timed.
    if (!txn || CStandingsQuery::LoadPage(*txn, d.tour, 0, CPageRenderer::kRowsPerPage, page) != DbStatus::Ok) {
        state.SkipWithError("no page");
        return;
    }
    for (auto _ : state) {
        std::string html = CPageRenderer::Tournament(page, 1, CPageRenderer::PageCount(page.view.players), d.now);
        benchmark::DoNotOptimize(html.data());
    }
}

// The anchor: SQLite alone, reading page 1's rows in the table's order.
void BM_SqliteRowsAnchor(benchmark::State& state)
{
    Filled& d = Data();
    sqlite3* db = nullptr;
    sqlite3_stmt* q = nullptr;
    if (sqlite3_open_v2(d.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT u.alias, r.score, r.days FROM results r JOIN users u ON u.id = r.user_id"
                           " WHERE r.tour_id = ?1 ORDER BY r.score DESC, r.days, u.alias LIMIT 100",
                           -1, &q, nullptr) != SQLITE_OK) {
        state.SkipWithError("no sqlite");
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed on this path
        // too; closing null does nothing.
        sqlite3_close(db);
        return;
    }
    for (auto _ : state) {
        sqlite3_bind_int64(q, 1, d.tour);
        int64_t sum = 0;
        while (sqlite3_step(q) == SQLITE_ROW) sum += sqlite3_column_int64(q, 1) + sqlite3_column_bytes(q, 0);
        // A statement that has been stepped must be reset before sqlite3_bind_int64 will accept it
        // again in the next iteration.
        sqlite3_reset(q);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
}

BENCHMARK(BM_SitePage1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SiteLastPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SiteRenderOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteRowsAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
