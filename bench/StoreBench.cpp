#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/RegistryStore.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTransaction.h"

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

}  // namespace
