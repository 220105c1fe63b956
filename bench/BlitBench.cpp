// Throughput of our blitters beside SDL2's own software blitter doing the same work on the same
// sizes, and memcpy of a whole frame as the limit of what a copy can do. Items are pixels.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Blit.h"
#include "platform/gfx/Surface.h"

namespace {

enum class Mode { Plain, Key, Opacity, Mask, Fill, FillOpacity };

constexpr uint32_t kKeyPixel = 0xFF00FF;
constexpr uint8_t kOpacity = 128;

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

// The same picture for both sides: ours with the mask below the colour, SDL's as XRGB (plain,
// key, opacity) and as ARGB with the mask as its alpha.
struct Pictures {
    int w, h;
    CSurface target, sprite;
    SdlSurface sdlTarget, sdlSprite, sdlAlphaSprite;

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
    }
};

void Ours(benchmark::State& state, Mode mode, int w, int h)
{
    Pictures p(w, h);
    const Rect picture = {0, 0, w, h};
    const Rect mask = {0, h, w, 2 * h};
    const Rect fill = {0, 0, w, h};
    gfx::BltFx bltFx;
    bltFx.opacity = kOpacity;
    gfx::FillFx fillFx;
    fillFx.opacity = kOpacity;
    for (auto _ : state) {
        switch (mode) {
        case Mode::Plain: p.target.BltFast(0, 0, &p.sprite, &picture, 0, nullptr); break;
        case Mode::Key: p.target.BltFast(0, 0, &p.sprite, &picture, gfx::kBltKeySrc, nullptr); break;
        case Mode::Opacity: p.target.BltFast(0, 0, &p.sprite, &picture, gfx::kBltOpacity, &bltFx); break;
        case Mode::Mask: p.target.AlphaBltFast(0, 0, &p.sprite, &picture, &p.sprite, &mask); break;
        case Mode::Fill: p.target.FillRect(&fill, 0x00D3FF, 0, nullptr); break;
        case Mode::FillOpacity: p.target.FillRect(&fill, 0x00D3FF, gfx::kFillOpacity, &fillFx); break;
        }
        benchmark::DoNotOptimize(p.target.Pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

void Sdl(benchmark::State& state, Mode mode, int w, int h)
{
    Pictures p(w, h);
    SDL_Surface* source = p.sdlSprite.get();
    SDL_Surface* target = p.sdlTarget.get();
    SDL_Renderer* renderer = nullptr;
    switch (mode) {
    case Mode::Plain: SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE); break;
    case Mode::Key:
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetColorKey(source, SDL_TRUE, kKeyPixel);
        break;
    case Mode::Opacity:
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(source, kOpacity);
        break;
    case Mode::Mask:
        source = p.sdlAlphaSprite.get();
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
        break;
    case Mode::Fill: break;
    case Mode::FillOpacity:
        // SDL blends a filled rectangle only through its software renderer.
        renderer = SDL_CreateSoftwareRenderer(target);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 0xFF, 0xD3, 0x00, kOpacity);
        break;
    }
    if (mode == Mode::FillOpacity && !renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Rect rect = {0, 0, w, h};
    for (auto _ : state) {
        SDL_Rect at = rect;  // SDL_BlitSurface clips this in place
        switch (mode) {
        case Mode::Fill: SDL_FillRect(target, &rect, 0xFFD300); break;
        case Mode::FillOpacity:
            SDL_RenderFillRect(renderer, &rect);
            SDL_RenderFlush(renderer);
            break;
        default: SDL_BlitSurface(source, &rect, target, &at); break;
        }
        benchmark::DoNotOptimize(target->pixels);
        benchmark::ClobberMemory();
    }
    if (renderer) SDL_DestroyRenderer(renderer);
    state.SetItemsProcessed(state.iterations() * w * h);
}

// A frame copied with memcpy, the limit a plain blit is held against. Where the two frames lie
// matters: with the destination 16 bytes past the source modulo 4 KiB (two vectors allocated one
// after the other often land so), every load of the copy waits on a store to the same place in
// a page (4K aliasing) and the copy is ten times slower. The limit uses two frames half a page
// apart, as two surfaces usually are; the aliased placing is kept beside it to show the effect.
void Memcpy(benchmark::State& state, size_t apartModPage)
{
    constexpr size_t kFrame = 320 * 240 * 4;
    constexpr size_t kPage = 4096;
    std::vector<uint8_t> memory(2 * kFrame + 3 * kPage);
    uint8_t* from = memory.data() + (kPage - reinterpret_cast<uintptr_t>(memory.data()) % kPage);
    uint8_t* to = from + kFrame + kPage + apartModPage;
    std::memset(from, 0x56, kFrame);
    std::memset(to, 0, kFrame);
    for (auto _ : state) {
        std::memcpy(to, from, kFrame);
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 240);
}

const int kRegistered = [] {
    const struct {
        const char* name;
        Mode mode;
    } modes[] = {{"plain", Mode::Plain},       {"key", Mode::Key},   {"opacity128", Mode::Opacity},
                 {"alphamask", Mode::Mask},    {"fill", Mode::Fill}, {"fillopacity128", Mode::FillOpacity}};
    const struct {
        const char* name;
        int w, h;
    } sizes[] = {{"320x240", 320, 240}, {"30x29", 30, 29}};
    for (const auto& m : modes)
        for (const auto& s : sizes) {
            const std::string base = std::string(m.name) + "/" + s.name;
            benchmark::RegisterBenchmark((base + "/ours").c_str(), Ours, m.mode, s.w, s.h);
            benchmark::RegisterBenchmark((base + "/sdl").c_str(), Sdl, m.mode, s.w, s.h);
        }
    benchmark::RegisterBenchmark("memcpy/320x240", Memcpy, 2048);
    benchmark::RegisterBenchmark("memcpy/320x240/aliased", Memcpy, 16);
    return 0;
}();

}  // namespace
