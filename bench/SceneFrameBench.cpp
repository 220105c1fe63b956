// One frame of a busy screen, as the game draws it: a full-screen background, 48 masked balls,
// a strip-frame time bar, a handful of bitmap-font labels and a few running actions, then the
// whole RunFrame (update, action step, input dispatch, drawing). Pictures are the shipped ones.
#include <benchmark/benchmark.h>

#include "anim/CountdownAction.h"
#include "anim/TimeBarAction.h"
#include "platform/clock/VirtualClock.h"
#include "platform/gfx/Surface.h"
#include "scene/ResourceCache.h"
#include "scene/Screen.h"
#include "ui/ImageVisual.h"
#include "ui/Label.h"
#include "ui/NumberLabel.h"

namespace {
class CBusyScreen : public CScreen {
public:
    CBusyScreen() : CScreen(2) {}
    void Create() override
    {
        AddImageFromResource(169, u"JPEG", 0, 0, 0, 0, 0, -1, -1, false);
        for (int i = 0; i < 48; ++i)
            AddImageFromResource(109 + i % 4, u"GIF", 25 + (i % 8) * 28, 40 + (i / 8) * 28, 3, 0, 0, 30, 29, true);
        CImageVisual* bar = AddImageFromResource(135, u"GIF", 180, 220, 4, 0, 0, 131, 8, true);
        CBitmapFont* font = LoadFont(139, u"GIF");
        CNumberLabel* multiplier = nullptr;
        for (int i = 0; i < 5; ++i) {
            auto* label = new CNumberLabel(123450 + i, 250, 10 + i * 16, 5, true, false, -1);
            label->SetFont(font);
            AddElement(label);
            multiplier = label;
        }
        auto* clock = new CTimeBarAction(bar, nullptr, 90000);
        clock->Start();
        AddAction(clock);
        auto* countdown = new CCountdownAction(multiplier, 30000, 300, 1, 10);
        countdown->Start();
        AddAction(countdown);
    }
    void Destroy() override {}
    void Enter() override {}
    void Leave() override {}
    void Update() override {}
};

void BM_BusyScreenFrame(benchmark::State& state)
{
    platform::CVirtualClock clock(1000000);
    platform::SetClock(&clock);
    CSurface backBuffer;
    backBuffer.CreateSurface(gfx::kSurfaceBlank, 320, 240);
    {
        CBusyScreen screen;
        screen.Create();
        for (auto _ : state) {
            clock.Sleep(16);
            screen.RunFrame(&backBuffer);
            benchmark::DoNotOptimize(backBuffer.Pixels()[0]);
        }
    }
    ReleaseAllResources();
    platform::SetClock(nullptr);
}
BENCHMARK(BM_BusyScreenFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
