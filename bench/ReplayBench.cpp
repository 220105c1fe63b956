// What the server pays to prove a result: replaying a long tournament game (10 levels, more
// than 200 drops) with the rules, alone and together with reading its log text, beside reading
// the text alone. Goal: the replay at most 50 us, a small part of setTourGame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "net/GameLogReader.h"
#include "rules/GameReplay.h"
#include "support/RulesGame.h"

namespace {

// A game this plan plays lasts 10 levels and 240 drops.
testsupport::RulesGame LongGame()
{
    testsupport::RulesGamePlan plan;
    plan.tick = 5454;
    plan.msPerDrop = 300;
    return testsupport::PlayByRules(plan);
}

bool Long(benchmark::State& state, const testsupport::RulesGame& game)
{
    if (game.levels >= 10 && game.drops >= 200) return true;
    state.SkipWithError("the planned game is shorter than 10 levels and 200 drops");
    return false;
}

void Describe(benchmark::State& state, const testsupport::RulesGame& game)
{
    state.counters["levels"] = game.levels;
    state.counters["drops"] = game.drops;
    state.counters["logBytes"] = static_cast<double>(game.Text().size());
}

void BM_ReplayLongGame(benchmark::State& state)
{
    const testsupport::RulesGame game = LongGame();
    if (!Long(state, game)) return;
    rules::CGameReplay replay(testsupport::RulesGamePlan{}.tournamentSeed);
    for (auto _ : state) {
        const bool ok = replay.Run(game.entries);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError(replay.Fault());
    }
    Describe(state, game);
}
BENCHMARK(BM_ReplayLongGame);

void BM_ReadAndReplayLongGame(benchmark::State& state)
{
    const testsupport::RulesGame game = LongGame();
    if (!Long(state, game)) return;
    const std::string text = game.Text();
    rules::CGameReplay replay(testsupport::RulesGamePlan{}.tournamentSeed);
    std::vector<net::GameLogEntry> entries;
    for (auto _ : state) {
        const bool ok = net::CGameLogReader::Parse(text, entries) && replay.Run(entries);
        benchmark::DoNotOptimize(ok);
        if (!ok) state.SkipWithError("the long game did not replay");
    }
    Describe(state, game);
}
BENCHMARK(BM_ReadAndReplayLongGame);

// The anchor: reading the same text, which every setTourGame did before the replay.
void BM_ReadLongGameOnly(benchmark::State& state)
{
    const testsupport::RulesGame game = LongGame();
    const std::string text = game.Text();
    std::vector<net::GameLogEntry> entries;
    for (auto _ : state) benchmark::DoNotOptimize(net::CGameLogReader::Parse(text, entries));
    Describe(state, game);
}
BENCHMARK(BM_ReadLongGameOnly);

}  // namespace
