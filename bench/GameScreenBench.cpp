// Frame cost of the game screen in its busiest state: a full board bursting into 3 x 3
// shatters (48 balls, 432 shards), a bonus number in flight, drawn into a 320 x 240 back buffer.
// The state is built the same way on every run - a fixed seed, a burst at a fixed tick, the
// clock then stopped 100 ms into the shatter - and every iteration steps the actions at that
// same tick and draws the same frame. The same frame also goes through SDL's own software
// blitter (SDL_BlitSurface into an XRGB surface) in the same iteration, so the figure to quote
// is the ratio sdl_over_ours, which the machine's speed and load largely cancel out of.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "anim/EffectsRandom.h"
#include "game/GameScreen.h"
#include "platform/clock/VirtualClock.h"
#include "platform/gfx/Blit.h"
#include "platform/gfx/Surface.h"
#include "platform/store/Store.h"
#include "platform/sys/ResourceDir.h"
#include "scene/AppLink.h"
#include "scene/ScreenRegistry.h"
#include "support/TempDir.h"
#include "ui/ImageVisual.h"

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

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlSurface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The frame's pictures as SDL surfaces: a masked picture as ARGB with its mask as the alpha, any
// other as XRGB with the picture's key colour.
class CSdlPictures {
public:
    SDL_Surface* Of(const CImageVisual& image)
    {
        auto& slot = made_[{image.surface, image.masked}];
        if (!slot) slot = image.masked ? Masked(*image.surface) : Plain(*image.surface);
        return slot.get();
    }

private:
    static SdlSurface Plain(const CSurface& s)
    {
        SdlSurface out(SDL_CreateRGBSurfaceWithFormat(0, s.GetWidth(), s.GetHeight(), 32,
                                                      SDL_PIXELFORMAT_RGB888));
        for (int y = 0; y < s.GetHeight(); ++y)
            for (int x = 0; x < s.GetWidth(); ++x)
                Pixel(out.get(), x, y) = s.Pixels()[y * s.Pitch() + x] & gfx::kRgbMask;
        if (s.HasColorKey()) SDL_SetColorKey(out.get(), SDL_TRUE, gfx::ToPixel(s.GetColorKey()));
        return out;
    }
    static SdlSurface Masked(const CSurface& s)
    {
        const int h = s.GetHeight() / 2;
        SdlSurface out(
            SDL_CreateRGBSurfaceWithFormat(0, s.GetWidth(), h, 32, SDL_PIXELFORMAT_ARGB8888));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < s.GetWidth(); ++x) {
                const uint32_t colour = s.Pixels()[y * s.Pitch() + x] & gfx::kRgbMask;
                const uint32_t alpha = gfx::MaskAlpha(s.Pixels()[(y + h) * s.Pitch() + x]);
                Pixel(out.get(), x, y) = alpha << 24 | colour;
            }
        SDL_SetSurfaceBlendMode(out.get(), SDL_BLENDMODE_BLEND);
        return out;
    }
    static uint32_t& Pixel(SDL_Surface* s, int x, int y)
    {
        return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    }

    std::map<std::pair<const CSurface*, bool>, SdlSurface> made_;
};

// Draws the visible elements in list order through SDL. Pictures go exactly as ours go (source
// rectangle, key, opacity or mask); a text element, which our code draws glyph by glyph from
// its font, goes as one keyed blit of its own size, the same number of pixels.
class CSdlFrame {
public:
    explicit CSdlFrame(CGameScreen& game) : game_(game)
    {
        target_.reset(SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 32, SDL_PIXELFORMAT_RGB888));
        text_.reset(SDL_CreateRGBSurfaceWithFormat(0, 320, 32, 32, SDL_PIXELFORMAT_RGB888));
        SDL_FillRect(text_.get(), nullptr, 0x00FF00FF);
        SDL_SetColorKey(text_.get(), SDL_TRUE, 0x00FF00FF);
    }

    int Draw()
    {
        int drawn = 0;
        for (int i = 0; i < game_.elements.Count(); ++i) {
            CVisual* element = game_.elements.At(i);
            if (!element->visible) continue;
            if (auto* image = dynamic_cast<CImageVisual*>(element)) drawn += DrawImage(*image);
            else drawn += DrawText(*element);
        }
        return drawn;
    }

private:
    int DrawImage(const CImageVisual& image)
    {
        if (!image.surface) return 0;
        SDL_Surface* source = pictures_.Of(image);
        SDL_Rect from{image.srcX, image.srcY, image.width, image.height};
        if (!image.masked) Prepare(source, image);
        SDL_Rect at{image.x, image.y, 0, 0};
        SDL_BlitSurface(source, &from, target_.get(), &at);
        return 1;
    }
    // SDL rebuilds a surface's blitter whenever its key, blend mode or alpha changes, so they are
    // set only when they differ from the surface's last blit, as a program written for SDL would.
    void Prepare(SDL_Surface* source, const CImageVisual& image)
    {
        const bool blend = image.bltFlags & gfx::kBltOpacity;
        const State want{blend, blend ? static_cast<Uint8>(image.bltFx.opacity) : Uint8{255},
                         (image.bltFlags & gfx::kBltKeySrc) != 0};
        auto [it, fresh] = states_.try_emplace(source, want);
        // A surface not blitted before has nothing set: everything differs.
        const State none{!want.blend, static_cast<Uint8>(~want.alpha), !want.key};
        const State had = fresh ? none : it->second;
        if (had.blend != want.blend)
            SDL_SetSurfaceBlendMode(source, want.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        if (had.alpha != want.alpha) SDL_SetSurfaceAlphaMod(source, want.alpha);
        if (had.key != want.key)
            SDL_SetColorKey(source, want.key ? SDL_TRUE : SDL_FALSE,
                            gfx::ToPixel(image.surface->GetColorKey()));
        it->second = want;
    }

    int DrawText(CVisual& element)
    {
        Rect r;
        element.GetRect(r);
        SDL_Rect from{0, 0, std::min(r.Width(), 320), std::min(r.Height(), 32)};
        if (from.w <= 0 || from.h <= 0) return 0;
        SDL_Rect at{r.left, r.top, 0, 0};
        SDL_BlitSurface(text_.get(), &from, target_.get(), &at);
        return 1;
    }

    struct State {
        bool blend;
        Uint8 alpha;
        bool key;
    };

    CGameScreen& game_;
    CSdlPictures pictures_;
    std::map<SDL_Surface*, State> states_;
    SdlSurface target_;
    SdlSurface text_;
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

using Clock = std::chrono::steady_clock;

void BM_GameFrameBusiest(benchmark::State& state)
{
    testsupport::CTempDir dir;
    std::string message;
    platform::OpenStore(dir.File("registry.sqlite"), message);
    platform::CVirtualClock clock(1000000);
    platform::SetClock(&clock);
    CBenchApp app(clock);
    SetAppLink(&app);
    platform::SetResourceDir(QUILLO_SOURCE_RESOURCES);
    ScreenRegistry::Reset();
    auto* game = new CGameScreen;
    ScreenRegistry::AddScreen(game);
    ScreenRegistry::Push(CGameScreen::kId);

    std::srand(1);
    EffectsRandom::Seed(0);
    game->Create();
    game->Enter();
    game->Update();  // level 1, after its message
    Burst(*game);
    clock.Sleep(100);
    game->StepActions(false);

    CSdlFrame sdl(*game);
    double oursSeconds = 0, sdlSeconds = 0;
    int sdlDrawn = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        game->StepActions(false);
        game->DrawElements(&app.backBuffer);
        benchmark::DoNotOptimize(app.backBuffer.Pixels()[0]);
        const auto ours = Clock::now();
        sdlDrawn = sdl.Draw();
        const auto end = Clock::now();
        oursSeconds += std::chrono::duration<double>(ours - start).count();
        sdlSeconds += std::chrono::duration<double>(end - ours).count();
        state.SetIterationTime(std::chrono::duration<double>(ours - start).count());
    }
    state.counters["elements"] = game->elements.Count();
    state.counters["drawn"] = sdlDrawn;
    state.counters["sdl_us"] = benchmark::Counter(sdlSeconds * 1e6 / state.iterations());
    state.counters["sdl_over_ours"] = oursSeconds > 0 ? sdlSeconds / oursSeconds : 0;

    ScreenRegistry::DestroyAll();
    ScreenRegistry::Reset();
    SetAppLink(nullptr);
    platform::SetClock(nullptr);
    platform::CloseStore();
}
BENCHMARK(BM_GameFrameBusiest)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
}  // namespace
