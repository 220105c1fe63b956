// Frame cost of the game screen in its busiest state: a full board bursting into 3 x 3
// shatters (48 balls, 432 shards), a bonus number in flight, the pieces-left and multiplier
// counters changing, drawn into a 320 x 240 back buffer on a virtual clock. One iteration is
// one frame: the actions' step and the drawing of every element.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "anim/EffectsRandom.h"
#include "game/GameScreen.h"
#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/gfx/Surface.h"
#include "platform/store/Store.h"
#include "platform/sys/ResourceDir.h"
#include "scene/AppLink.h"
#include "scene/ScreenRegistry.h"
#include "ui/NumberLabel.h"

namespace {
class CBenchApp : public CAppLink {
public:
    explicit CBenchApp(platform::CVirtualClock& clock) : clock_(clock)
    {
        backBuffer.CreateSurface(gfx::kSurfaceBlank, 320, 240);
    }
    CSurface* BackBuffer() override { return &backBuffer; }
    void Present() override { clock_.Sleep(20); }
    void RequestQuit() override {}
    bool QuitRequested() override { return false; }
    CSurface backBuffer;

private:
    platform::CVirtualClock& clock_;
};

// Fills the board, bursts it and launches a bonus; the shatters live 300 ms.
void Burst(CGameScreen& game)
{
    for (int col = 0; col < CGameScreen::kColumns; ++col)
        for (int row = 0; row < CGameScreen::kRows; ++row)
            if (!game.Occupied(col, row)) game.FillCell(col, row);
    game.BurstSquares();
    game.ShowBonus(10000);
}

void BM_GameFrameBusiest(benchmark::State& state)
{
    char pattern[] = "/tmp/quillo-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern) ? pattern : "/tmp";
    std::string message;
    platform::OpenStore(dir + "/registry.sqlite", message);
    platform::CVirtualClock clock(1000000);
    platform::SetClock(&clock);
    CBenchApp app(clock);
    SetAppLink(&app);
    platform::SetResourceDir(QUILLO_SOURCE_RESOURCES);
    ScreenRegistry::Reset();
    auto* game = new CGameScreen;
    ScreenRegistry::AddScreen(game);
    ScreenRegistry::Push(CGameScreen::kId);
    game->Create();
    game->Enter();
    game->Update();  // level 1, after its message

    EffectsRandom::Seed(0);
    int frame = 0;
    for (auto _ : state) {
        // A new burst every 10 frames (200 ms) keeps shatters, flights and counters busy.
        if (frame % 10 == 0) {
            state.PauseTiming();
            Burst(*game);
            game->piecesLeftLabel->SetValue(15 - frame % 15);
            state.ResumeTiming();
        }
        clock.Sleep(20);
        game->StepActions(false);
        game->DrawElements(&app.backBuffer);
        benchmark::DoNotOptimize(app.backBuffer.GetWidth());
        ++frame;
    }
    state.counters["elements"] = game->elements.Count();

    ScreenRegistry::DestroyAll();
    ScreenRegistry::Reset();
    SetAppLink(nullptr);
    platform::SetClock(nullptr);
    platform::CloseStore();
    std::error_code ignored;
    if (dir != "/tmp") std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_GameFrameBusiest)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}  // namespace
