#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/RegistryStore.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTransaction.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

namespace {

// A store file in a fresh temporary folder for the length of one benchmark.
class BenchStore {
public:
    BenchStore()
    {
        char pattern[] = "/tmp/quillo-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) dir_ = pattern;
        std::string message;
        ok_ = !dir_.empty() && platform::OpenStore(dir_ + "/registry.sqlite", message);
        if (!ok_) std::fprintf(stderr, "store: %s\n", message.c_str());
        OpenAppKey(app_);
    }
    ~BenchStore()
    {
        platform::CloseStore();
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    bool Ok() const { return ok_; }
    std::string Path() const { return dir_ + "/registry.sqlite"; }
    const RegistryKey& App() const { return app_; }

private:
    std::string dir_;
    bool ok_ = false;
    RegistryKey app_;
};

void BM_DwordRoundTrip(benchmark::State& state)
{
    BenchStore store;
    if (!store.Ok()) return state.SkipWithError("store did not open");
    uint32_t value = 0;
    for (auto _ : state) {
        uint32_t out = 0;
        if (!WriteDword(store.App(), u"VOLUME", ++value) || !ReadDword(store.App(), u"VOLUME", out)) {
            return state.SkipWithError("round trip failed");
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DwordRoundTrip);

// A score table as the result screen saves it: 10 records of 5 values in one transaction.
void BM_ScoreTableTransaction(benchmark::State& state)
{
    BenchStore store;
    if (!store.Ok()) return state.SkipWithError("store did not open");
    const CWString base = CWString::Concat(store.App().path, CWString(u"\\Tournaments\\0\\S"));
    RegistryKey records[10];
    for (int i = 0; i < 10; ++i) SetKey(records[i], CWString::Concat(base, CWString(i)));
    const CWString alias(u"Player");
    const CWString log(u"L1 15 90000 12345;L2 20 90000 23456");
    uint32_t score = 0;
    for (auto _ : state) {
        platform::StoreTransaction scope;
        bool ok = scope.Active();
        for (const RegistryKey& record : records) {
            ok = ok && WriteString(record, u"SCORE_ALIAS", alias) && WriteDword(record, u"SCORE", ++score) &&
                 WriteDword(record, u"SCORE_LEVEL", 3) && WriteDword(record, u"SCORE_DATE", 1766000000) &&
                 WriteString(record, u"SCORE_LOG", log);
        }
        if (!ok || !scope.Commit()) return state.SkipWithError("transaction failed");
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ScoreTableTransaction);

// The tournaments key as screens load it, with `range(0)` online tournaments stored beside the
// local one: the goal is 200 (the most one list answer can bring) in 20 ms or less. 1 is the
// anchor; the larger counts show how the cost grows past the cap.
void BM_LoadTournaments(benchmark::State& state)
{
    BenchStore store;
    if (!store.Ok()) return state.SkipWithError("store did not open");
    {
        CTournamentList list;
        list.OpenCurrentTournament();
        for (int64_t id = 1; id <= state.range(0); ++id) {
            TournamentRecord t;
            t.id = static_cast<uint32_t>(id);
            t.title = CWString(u"Winter Cup");
            t.player = CWString(u"annie");
            t.startDate = 1790000000;
            t.endDate = 1790000000 + 30 * 86400;
            list.SaveTournament(t);
        }
    }
    for (auto _ : state) {
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        if (list.Count() != state.range(0) + 1) return state.SkipWithError("tournaments missing");
        benchmark::DoNotOptimize(list.At(0));
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(BM_LoadTournaments)->Arg(1)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

// A full table of 10 records with their game logs, as the score table and the result entry load
// it.
void BM_LoadScoreTable(benchmark::State& state)
{
    BenchStore store;
    if (!store.Ok()) return state.SkipWithError("store did not open");
    TournamentRecord local;
    {
        CTournamentList list;
        local = *list.OpenCurrentTournament();
        CScoreTable table;
        table.LoadScores(local);
        for (uint32_t i = 0; i < 10; ++i) {
            auto record = std::make_unique<ScoreRecord>();
            record->score = 1000 + i;
            record->playerName = CWString(u"Player");
            record->log = CWString(u"A6/3E8/1F4/2B/4C/5D/6E/7F/80/91/A2/B3");
            table.InsertScore(std::move(record));
        }
        table.SaveScores();
    }
    for (auto _ : state) {
        CScoreTable table;
        table.LoadScores(local);
        if (table.Count() != 10) return state.SkipWithError("records missing");
        benchmark::DoNotOptimize(table.GetScore(9));
    }
}
BENCHMARK(BM_LoadScoreTable)->Unit(benchmark::kMillisecond);

// A hall of fame after long play: 1000 score records of five values, then closed. False when
// the store could not be filled.
bool FillWithScores(const BenchStore& store)
{
    const CWString base = CWString::Concat(store.App().path, CWString(u"\\Tournaments\\0\\"));
    const CWString log(u"L1 15 90000 12345;L2 20 90000 23456");
    platform::StoreTransaction scope;
    bool ok = scope.Active();
    for (int i = 0; ok && i < 1000; ++i) {
        RegistryKey record;
        SetKey(record, CWString::Concat(base, CWString(i)));
        ok = WriteString(record, u"PLAYER_NAME", CWString(u"Player")) && WriteDword(record, u"SCORE", 1000 + i) &&
             WriteDword(record, u"SCORE_DATE", 1766000000) && WriteDword(record, u"SCORE_LOG_LEN", 36) &&
             WriteString(record, u"SCORE_LOG", log);
    }
    ok = ok && scope.Commit();
    platform::CloseStore();
    return ok;
}

// The whole start-up open of that store: inspection, log check, full integrity check, WAL mode,
// statements.
void BM_OpenStoreWith1000Scores(benchmark::State& state)
{
    BenchStore store;
    if (!store.Ok() || !FillWithScores(store)) return state.SkipWithError("store did not fill");
    for (auto _ : state) {
        std::string message;
        if (!platform::OpenStore(store.Path(), message)) return state.SkipWithError(message.c_str());
        platform::CloseStore();
    }
}
BENCHMARK(BM_OpenStoreWith1000Scores)->Unit(benchmark::kMillisecond);

// The check alone on the same file, the full one against the quick one it replaced.
void BM_CheckStoreWith1000Scores(benchmark::State& state, const char* pragma)
{
    BenchStore store;
    if (!store.Ok() || !FillWithScores(store)) return state.SkipWithError("store did not fill");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(store.Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("file did not open");
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
        const bool ok = sqlite3_step(stmt) == SQLITE_ROW &&
                        std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
        sqlite3_finalize(stmt);
        // A cold cache each time, as at a start.
        sqlite3_db_release_memory(db);
        if (!ok) return state.SkipWithError("check failed");
    }
    sqlite3_close(db);
}
BENCHMARK_CAPTURE(BM_CheckStoreWith1000Scores, integrity, "PRAGMA integrity_check(1)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckStoreWith1000Scores, quick, "PRAGMA quick_check(1)")->Unit(benchmark::kMillisecond);

}  // namespace
