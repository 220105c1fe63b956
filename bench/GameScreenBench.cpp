// Frame cost of the game screen in its busiest state: a full board bursting into 3 x 3
// shatters (48 balls, 432 shards), a bonus number in flight, drawn into a 320 x 240 back buffer.
// The state is built the same way on every run - a fixed seed, a burst at a fixed tick, the
// clock then stopped 100 ms into the shatter - and every iteration steps the actions at that
// same tick and draws the same frame. The same draws then go through SDL's own software blitter
// (SDL_BlitSurface into an XRGB surface) and through pixman (pixman_image_composite32 into an
// x8r8g8b8 image) in the same iteration, timed apart and outside the benchmark's own timers.
//
// Read the Time column (manual time: our frame alone; the CPU column holds the same frame and
// the timers' own cost) and the ratios sdl_over_ours and pixman_over_ours, which the machine's
// speed and load largely cancel out of. bound_us is what the frame cannot go below on this
// machine: a memcpy of the background plus every other drawn pixel at the blend bandwidth, both
// measured here in the same run; ours_over_bound is the frame over it.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "PixmanPicture.h"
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

// The same draws through pixman, in the forms a program written for it would use: a masked
// picture premultiplied into a8r8g8b8, a keyed one with its key pixels transparent, both with
// OVER; a plain one with SRC; constant opacity as a solid mask.
class CPixmanFrame {
public:
    explicit CPixmanFrame(CGameScreen& game) : game_(game), target_(320, 240), text_(320, 32)
    {
        // All transparent: the text stand-in, one blit of the text's size as on the SDL side.
        std::fill_n(text_.Bits(), 320 * 32, 0u);
        textImage_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, 320, 32, text_.Bits(), 320 * 4);
    }
    ~CPixmanFrame()
    {
        pixman_image_unref(textImage_);
        for (auto& [a, mask] : opacity_) pixman_image_unref(mask);
    }

    void Draw()
    {
        for (int i = 0; i < game_.elements.Count(); ++i) {
            CVisual* element = game_.elements.At(i);
            if (!element->visible) continue;
            if (auto* image = dynamic_cast<CImageVisual*>(element)) DrawImage(*image);
            else DrawText(*element);
        }
    }

private:
    void DrawImage(const CImageVisual& image)
    {
        if (!image.surface) return;
        const bool key = !image.masked && (image.bltFlags & gfx::kBltKeySrc) && image.surface->HasColorKey();
        const CPixmanPicture& picture = Of(*image.surface, image.masked, key);
        pixman_image_t* mask = nullptr;
        if (!image.masked && (image.bltFlags & gfx::kBltOpacity)) mask = Opacity(image.bltFx.opacity);
        const pixman_op_t op = picture.HasAlpha() || mask ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
        pixman_image_composite32(op, picture.Image(), mask, target_.Image(), image.srcX, image.srcY, 0, 0,
                                 image.x, image.y, image.width, image.height);
    }
    void DrawText(CVisual& element)
    {
        Rect r;
        element.GetRect(r);
        pixman_image_composite32(PIXMAN_OP_OVER, textImage_, nullptr, target_.Image(), 0, 0, 0, 0, r.left,
                                 r.top, std::min(r.Width(), 320), std::min(r.Height(), 32));
    }

    const CPixmanPicture& Of(const CSurface& s, bool masked, bool key)
    {
        auto& slot = made_[{&s, masked ? 2 : key ? 1 : 0}];
        if (slot) return *slot;
        const int w = s.GetWidth(), h = s.GetHeight();
        if (masked) slot = std::make_unique<CPixmanPicture>(s, Rect{0, 0, w, h / 2}, s, Rect{0, h / 2, w, h / 2 * 2});
        else slot = std::make_unique<CPixmanPicture>(s, s.Bounds(), key, gfx::ToPixel(s.GetColorKey()));
        return *slot;
    }
    pixman_image_t* Opacity(uint32_t a)
    {
        auto [it, fresh] = opacity_.try_emplace(a, nullptr);
        if (fresh) it->second = pixmanbench::Opacity(a);
        return it->second;
    }

    CGameScreen& game_;
    CPixmanPicture target_;
    CPixmanPicture text_;
    pixman_image_t* textImage_ = nullptr;
    std::map<std::pair<const CSurface*, int>, std::unique_ptr<CPixmanPicture>> made_;
    std::map<uint32_t, pixman_image_t*> opacity_;
};

// Pixels the frame must at least move: the full-screen background copied, every other drawn
// pixel blended (clipped to the screen and to its picture).
struct FramePixels {
    int64_t copied = 0;
    int64_t blended = 0;
};

FramePixels CountPixels(CGameScreen& game)
{
    FramePixels n;
    for (int i = 0; i < game.elements.Count(); ++i) {
        CVisual* element = game.elements.At(i);
        if (!element->visible) continue;
        Rect r;
        element->GetRect(r);
        int w = std::min(r.right, 320) - std::max(r.left, 0);
        int h = std::min(r.bottom, 240) - std::max(r.top, 0);
        auto* image = dynamic_cast<CImageVisual*>(element);
        if (image && image->surface) {
            w = std::min(w, image->surface->GetWidth() - image->srcX);
            h = std::min(h, image->surface->GetHeight() / (image->masked ? 2 : 1) - image->srcY);
        }
        if (w <= 0 || h <= 0) continue;
        const bool background = image && w == 320 && h == 240 && !image->masked && image->bltFlags == 0;
        (background ? n.copied : n.blended) += int64_t{w} * h;
    }
    return n;
}

// The bound's two measurements, taken in every iteration beside the frame: a memcpy of a frame
// between buffers half a page apart (see BlitBench for why that matters), and our widest blend
// (a whole frame at constant opacity) for the blend bandwidth.
class CBoundProbe {
public:
    CBoundProbe() : memory_(2 * kFrameBytes + 3 * kPage, 0x56)
    {
        from_ = memory_.data() + (kPage - reinterpret_cast<uintptr_t>(memory_.data()) % kPage);
        to_ = from_ + kFrameBytes + kPage + kPage / 2;
        blendTarget_.CreateSurface(gfx::kSurfaceBlank, 320, 240);
        blendSource_.CreateSurface(gfx::kSurfaceBlank, 320, 240);
        blendSource_.FillRect(nullptr, 0x405060, 0, nullptr);
    }
    void Measure()
    {
        const auto start = Clock::now();
        std::memcpy(to_, from_, kFrameBytes);
        benchmark::ClobberMemory();
        const auto copied = Clock::now();
        gfx::BltFx fx;
        fx.opacity = 128;
        blendTarget_.BltFast(0, 0, &blendSource_, nullptr, gfx::kBltOpacity, &fx);
        benchmark::ClobberMemory();
        const auto blended = Clock::now();
        copySeconds += std::chrono::duration<double>(copied - start).count();
        blendSecondsPerPixel += std::chrono::duration<double>(blended - copied).count() / (320 * 240);
    }
    double copySeconds = 0;
    double blendSecondsPerPixel = 0;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kFrameBytes = 320 * 240 * 4;
    static constexpr size_t kPage = 4096;
    std::vector<uint8_t> memory_;
    uint8_t* from_ = nullptr;
    uint8_t* to_ = nullptr;
    CSurface blendTarget_, blendSource_;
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
    CPixmanFrame pixman(*game);
    CBoundProbe probe;
    const FramePixels pixels = CountPixels(*game);
    double oursSeconds = 0, sdlSeconds = 0, pixmanSeconds = 0;
    int sdlDrawn = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        game->StepActions(false);
        game->DrawElements(&app.backBuffer);
        benchmark::DoNotOptimize(app.backBuffer.Pixels()[0]);
        const auto ours = Clock::now();
        // The anchors stay out of the CPU column too.
        state.PauseTiming();
        const auto sdlStart = Clock::now();
        sdlDrawn = sdl.Draw();
        const auto sdlEnd = Clock::now();
        pixman.Draw();
        const auto pixmanEnd = Clock::now();
        probe.Measure();
        state.ResumeTiming();
        oursSeconds += std::chrono::duration<double>(ours - start).count();
        sdlSeconds += std::chrono::duration<double>(sdlEnd - sdlStart).count();
        pixmanSeconds += std::chrono::duration<double>(pixmanEnd - sdlEnd).count();
        state.SetIterationTime(std::chrono::duration<double>(ours - start).count());
    }
    const double n = static_cast<double>(state.iterations());
    const double boundSeconds =
        (probe.copySeconds + probe.blendSecondsPerPixel * static_cast<double>(pixels.blended)) / n;
    state.counters["elements"] = game->elements.Count();
    state.counters["drawn"] = sdlDrawn;
    state.counters["blended_px"] = static_cast<double>(pixels.blended);
    state.counters["sdl_over_ours"] = oursSeconds > 0 ? sdlSeconds / oursSeconds : 0;
    state.counters["pixman_over_ours"] = oursSeconds > 0 ? pixmanSeconds / oursSeconds : 0;
    state.counters["bound_us"] = boundSeconds * 1e6;
    state.counters["ours_over_bound"] = boundSeconds > 0 ? oursSeconds / n / boundSeconds : 0;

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
