// Our blitters beside two outside anchors doing the same work on the same pictures: SDL2's own
// software blitter and pixman (pixman_image_composite32 / pixman_fill), and for the plain copy
// memcpy of the same bytes. Every operation at 10 x 9 (the game's shards), 30 x 29 (its balls)
// and 320 x 240 (a full screen).
//
// Each iteration runs a batch of calls of each side in turn, timed apart, so the three meet the
// same load of this shared machine: the Time column is ours, per call (manual time); the
// counters sdl_over_ours, pixman_over_ours (and memcpy_over_ours for the plain copy) are the
// anchors' time over ours in the same iterations, above 1 where we are faster. The CPU column
// counts every side of the batch and means nothing here. Items are pixels.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PixmanPicture.h"
#include "platform/gfx/Blit.h"
#include "platform/gfx/Surface.h"

namespace {

enum class Mode { Plain, Key, Opacity, Mask, Fill, FillOpacity };

constexpr uint32_t kKeyPixel = 0xFF00FF;
// SDL has a shortcut for opacity 128 (a plain average); 170 is what the game's shards use.
constexpr uint32_t kFillPixel = 0xFFD300;

// Picture content: a noisy colour with about a third of the pixels in the key colour, and a disc
// as the alpha (opaque inside, transparent outside, a soft edge), like the game's balls.
uint32_t ColourAt(int x, int y)
{
    const uint32_t h = static_cast<uint32_t>(x * 73856093 ^ y * 19349663);
    return (h % 3 == 0) ? kKeyPixel : (h * 2654435761u) & 0xFFFFFF;
}
uint32_t AlphaAt(int x, int y, int w, int h)
{
    const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
    const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * 8.0;
    return static_cast<uint32_t>(std::clamp(edge, 0.0, 1.0) * 255.0);
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SdlSurface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

SdlSurface MakeSdl(int w, int h, uint32_t format)
{
    return SdlSurface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format));
}
uint32_t& SdlPixel(SDL_Surface* s, int x, int y)
{
    return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
}

// The same picture for every side: ours with the mask below the colour, SDL's as XRGB (plain,
// key, opacity) and as ARGB with the mask as its alpha, pixman's in the forms CPixmanPicture
// gives.
struct Pictures {
    int w, h;
    CSurface target, sprite;
    SdlSurface sdlTarget, sdlSprite, sdlAlphaSprite;
    std::unique_ptr<CPixmanPicture> pixTarget, pixPlain, pixKeyed, pixMasked;

    Pictures(int width, int height) : w(width), h(height)
    {
        target.CreateSurface(gfx::kSurfaceBlank, 320, 240);
        target.FillRect(nullptr, 0x405060, 0, nullptr);
        sprite.CreateSurface(gfx::kSurfaceBlank, w, 2 * h);
        sdlTarget = MakeSdl(320, 240, SDL_PIXELFORMAT_RGB888);
        sdlSprite = MakeSdl(w, h, SDL_PIXELFORMAT_RGB888);
        sdlAlphaSprite = MakeSdl(w, h, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(sdlTarget.get(), nullptr, 0x605040);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t c = ColourAt(x, y), a = AlphaAt(x, y, w, h);
                sprite.Pixels()[y * sprite.Pitch() + x] = c;
                sprite.Pixels()[(y + h) * sprite.Pitch() + x] = a << 16 | a << 8 | a;
                SdlPixel(sdlSprite.get(), x, y) = c;
                SdlPixel(sdlAlphaSprite.get(), x, y) = a << 24 | c;
            }
        sprite.SetColorKey(gfx::FromPixel(kKeyPixel));
        pixTarget = std::make_unique<CPixmanPicture>(320, 240);
        std::fill_n(pixTarget->Bits(), 320 * 240, 0x605040u);
        pixPlain = std::make_unique<CPixmanPicture>(sprite, Rect{0, 0, w, h}, false, 0);
        pixKeyed = std::make_unique<CPixmanPicture>(sprite, Rect{0, 0, w, h}, true, kKeyPixel);
        pixMasked = std::make_unique<CPixmanPicture>(sprite, Rect{0, 0, w, h}, sprite, Rect{0, h, w, 2 * h});
    }
};

using Clock = std::chrono::steady_clock;

// One side of the comparison: a call that draws once.
using Side = std::function<void()>;

Side OursSide(Pictures& p, Mode mode, uint32_t opacity)
{
    const int w = p.w, h = p.h;
    const Rect picture = {0, 0, w, h};
    const Rect mask = {0, h, w, 2 * h};
    switch (mode) {
    case Mode::Plain: return [&p, picture] { p.target.BltFast(0, 0, &p.sprite, &picture, 0, nullptr); };
    case Mode::Key:
        return [&p, picture] { p.target.BltFast(0, 0, &p.sprite, &picture, gfx::kBltKeySrc, nullptr); };
    case Mode::Opacity:
        return [&p, picture, opacity] {
            gfx::BltFx fx;
            fx.opacity = opacity;
            p.target.BltFast(0, 0, &p.sprite, &picture, gfx::kBltOpacity, &fx);
        };
    case Mode::Mask:
        return [&p, picture, mask] { p.target.AlphaBltFast(0, 0, &p.sprite, &picture, &p.sprite, &mask); };
    case Mode::Fill: return [&p, picture] { p.target.FillRect(&picture, 0x00D3FF, 0, nullptr); };
    case Mode::FillOpacity:
        return [&p, picture, opacity] {
            gfx::FillFx fx;
            fx.opacity = opacity;
            p.target.FillRect(&picture, 0x00D3FF, gfx::kFillOpacity, &fx);
        };
    }
    return {};
}

// SDL's surface blitter as a program written for SDL would set it up; a blended fill goes through
// its software renderer, the only way SDL blends a filled rectangle.
struct SdlSide {
    SDL_Renderer* renderer = nullptr;
    ~SdlSide()
    {
        if (renderer) SDL_DestroyRenderer(renderer);
    }

    Side Make(Pictures& p, Mode mode, uint8_t opacity)
    {
        SDL_Surface* source = p.sdlSprite.get();
        SDL_Surface* target = p.sdlTarget.get();
        const SDL_Rect rect = {0, 0, p.w, p.h};
        switch (mode) {
        case Mode::Plain: SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE); break;
        case Mode::Key:
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_SetColorKey(source, SDL_TRUE, kKeyPixel);
            break;
        case Mode::Opacity:
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
            SDL_SetSurfaceAlphaMod(source, opacity);
            break;
        case Mode::Mask:
            source = p.sdlAlphaSprite.get();
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
            break;
        case Mode::Fill: return [target, rect] { SDL_FillRect(target, &rect, kFillPixel); };
        case Mode::FillOpacity:
            renderer = SDL_CreateSoftwareRenderer(target);
            if (!renderer) return {};
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, 0xFF, 0xD3, 0x00, opacity);
            return [r = renderer, rect] {
                SDL_RenderFillRect(r, &rect);
                SDL_RenderFlush(r);
            };
        }
        return [source, target, rect] {
            SDL_Rect at = rect;  // SDL_BlitSurface clips this in place
            SDL_BlitSurface(source, &rect, target, &at);
        };
    }
};

struct PixmanSide {
    pixman_image_t* solid = nullptr;
    ~PixmanSide()
    {
        if (solid) pixman_image_unref(solid);
    }

    Side Make(Pictures& p, Mode mode, uint32_t opacity)
    {
        pixman_image_t* dst = p.pixTarget->Image();
        const int w = p.w, h = p.h;
        auto composite = [dst, w, h](pixman_op_t op, pixman_image_t* src, pixman_image_t* mask) {
            return [=] { pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, w, h); };
        };
        switch (mode) {
        case Mode::Plain: return composite(PIXMAN_OP_SRC, p.pixPlain->Image(), nullptr);
        case Mode::Key: return composite(PIXMAN_OP_OVER, p.pixKeyed->Image(), nullptr);
        case Mode::Opacity:
            solid = pixmanbench::Opacity(opacity);
            return composite(PIXMAN_OP_OVER, p.pixPlain->Image(), solid);
        case Mode::Mask: return composite(PIXMAN_OP_OVER, p.pixMasked->Image(), nullptr);
        case Mode::Fill:
            return [t = p.pixTarget.get(), w, h] { pixman_fill(t->Bits(), t->Stride(), 32, 0, 0, w, h, kFillPixel); };
        case Mode::FillOpacity:
            solid = pixmanbench::SolidColour(kFillPixel, opacity);
            return composite(PIXMAN_OP_OVER, solid, nullptr);
        }
        return {};
    }
};

// memcpy of the picture's bytes between two buffers half a page apart. Where two buffers lie
// matters: with the destination 16 bytes past the source modulo 4 KiB (two vectors allocated one
// after the other often land so), every load of the copy waits on a store to the same place in a
// page (4K aliasing) and the copy is ten times slower; half a page apart is how two surfaces
// usually lie.
struct MemcpySide {
    std::vector<uint8_t> memory;
    Side Make(int w, int h)
    {
        constexpr size_t kPage = 4096;
        const size_t bytes = static_cast<size_t>(w) * h * 4;
        memory.assign(2 * bytes + 3 * kPage, 0x56);
        uint8_t* from = memory.data() + (kPage - reinterpret_cast<uintptr_t>(memory.data()) % kPage);
        uint8_t* to = from + (bytes + kPage - 1) / kPage * kPage + kPage / 2;
        return [from, to, bytes] { std::memcpy(to, from, bytes); };
    }
};

// Runs `calls` calls of one side and answers the seconds they took.
double TimeBatch(const Side& side, int calls)
{
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        side();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Compare(benchmark::State& state, Mode mode, uint8_t opacity, int w, int h)
{
    Pictures p(w, h);
    SdlSide sdlSide;
    PixmanSide pixmanSide;
    MemcpySide memcpySide;
    const Side ours = OursSide(p, mode, opacity);
    const Side sdl = sdlSide.Make(p, mode, opacity);
    const Side pixman = pixmanSide.Make(p, mode, opacity);
    const bool withMemcpy = mode == Mode::Plain;
    const Side copy = withMemcpy ? memcpySide.Make(w, h) : Side{};
    if (!sdl) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // About 20 us of our work per batch, so the clock's own cost is lost in it, and never fewer
    // than 16 calls: a full-screen batch of two was mostly its first call, which finds its pictures
    // pushed out of the cache by the other sides' batches, and measured that refill, not a call.
    const int calls = std::max(16, 20000 / std::max(1, w * h / 8 + 30));
    double oursSeconds = 0, sdlSeconds = 0, pixmanSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        const double t = TimeBatch(ours, calls);
        oursSeconds += t;
        sdlSeconds += TimeBatch(sdl, calls);
        pixmanSeconds += TimeBatch(pixman, calls);
        if (withMemcpy) copySeconds += TimeBatch(copy, calls);
        state.SetIterationTime(t / calls);
    }
    state.SetItemsProcessed(state.iterations() * w * h);
    if (oursSeconds <= 0) return;
    state.counters["sdl_over_ours"] = sdlSeconds / oursSeconds;
    state.counters["pixman_over_ours"] = pixmanSeconds / oursSeconds;
    if (withMemcpy) state.counters["memcpy_over_ours"] = copySeconds / oursSeconds;
}

// Fixed, because the manual time is per call while an iteration runs whole batches of every
// side: left to itself the library would run until the calls alone added up to its minimum time.
constexpr int kIterations = 300;

const int kRegistered = [] {
    const struct {
        const char* name;
        Mode mode;
        uint8_t opacity;
    } modes[] = {{"plain", Mode::Plain, 255},          {"key", Mode::Key, 255},
                 {"opacity128", Mode::Opacity, 128},   {"opacity170", Mode::Opacity, 170},
                 {"alphamask", Mode::Mask, 255},       {"fill", Mode::Fill, 255},
                 {"fillopacity128", Mode::FillOpacity, 128}};
    const struct {
        const char* name;
        int w, h;
    } sizes[] = {{"10x9", 10, 9}, {"30x29", 30, 29}, {"320x240", 320, 240}};
    for (const auto& m : modes)
        for (const auto& s : sizes)
            benchmark::RegisterBenchmark((std::string("blit/") + m.name + "/" + s.name).c_str(), Compare,
                                         m.mode, m.opacity, s.w, s.h)
                ->UseManualTime()
                ->Iterations(kIterations);
    return 0;
}();

}  // namespace
