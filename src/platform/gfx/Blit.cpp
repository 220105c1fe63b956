#include "platform/gfx/Blit.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "platform/gfx/BlitKernels.h"
#include "platform/gfx/Surface.h"

namespace gfx {
namespace {

// Clipping
//
// A blit covers the same width x height block in every surface it touches; a Plane is where that
// block starts inside one surface and how big the surface is. Clipping trims the block until it
// lies inside every surface at once. 64-bit so that no rectangle, however wild, overflows.
struct Plane {
    int64_t x, y;
    int64_t width, height;
};

struct Block {
    int64_t width, height;
};

void ClipAxis(int64_t Plane::*start, int64_t Plane::*size, Plane* planes, size_t count,
              int64_t& length)
{
    int64_t lead = 0;
    for (size_t i = 0; i < count; ++i) lead = std::max(lead, -(planes[i].*start));
    length -= lead;
    for (size_t i = 0; i < count; ++i) {
        planes[i].*start += lead;
        length = std::min(length, planes[i].*size - planes[i].*start);
    }
}

template <size_t N>
bool Clip(std::array<Plane, N>& planes, Block& block)
{
    ClipAxis(&Plane::x, &Plane::width, planes.data(), N, block.width);
    ClipAxis(&Plane::y, &Plane::height, planes.data(), N, block.height);
    return block.width > 0 && block.height > 0;
}

Plane PlaneOf(const CSurface& surface, int64_t x, int64_t y)
{
    return {x, y, surface.GetWidth(), surface.GetHeight()};
}

Block BlockOf(const Rect& r)
{
    return {int64_t{r.right} - r.left, int64_t{r.bottom} - r.top};
}

// First row pointer of a clipped plane; the plane lies inside the surface.
uint32_t* RowOf(CSurface& s, const Plane& p)
{
    return s.Pixels() + static_cast<ptrdiff_t>(p.y) * s.Pitch() + p.x;
}
const uint32_t* RowOf(const CSurface& s, const Plane& p)
{
    return s.Pixels() + static_cast<ptrdiff_t>(p.y) * s.Pitch() + p.x;
}

void FillRows(uint32_t* d, int pitch, int width, int height, uint32_t pixel)
{
    for (int row = 0; row < height; ++row, d += pitch) std::fill_n(d, width, pixel);
}

template <bool kKey, bool kBlend>
void BlitBlock(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height,
               uint32_t key, uint32_t a)
{
    if constexpr (!kKey && !kBlend) {
        for (int row = 0; row < height; ++row, d += dPitch, s += sPitch) {
            std::memmove(d, s, static_cast<size_t>(width) * sizeof(uint32_t));  // may overlap
        }
    } else {
        VectorBlitRows<kKey, kBlend>(d, dPitch, s, sPitch, width, height, key, a);
    }
}

}  // namespace

void Blit(CSurface& dst, int x, int y, const CSurface& src, const Rect& srcRect, bool useKey,
          uint32_t keyPixel, uint32_t opacity)
{
    opacity = std::min<uint32_t>(opacity, 255);
    if (opacity == 0) return;
    std::array<Plane, 2> planes = {PlaneOf(dst, x, y), PlaneOf(src, srcRect.left, srcRect.top)};
    Block block = BlockOf(srcRect);
    if (!Clip(planes, block)) return;

    uint32_t* d = RowOf(dst, planes[0]);
    const uint32_t* s = RowOf(src, planes[1]);
    const int w = static_cast<int>(block.width);
    const int h = static_cast<int>(block.height);
    const uint32_t key = keyPixel & kRgbMask;
    const bool blend = opacity != 255;
    if (useKey && blend) BlitBlock<true, true>(d, dst.Pitch(), s, src.Pitch(), w, h, key, opacity);
    else if (useKey) BlitBlock<true, false>(d, dst.Pitch(), s, src.Pitch(), w, h, key, opacity);
    else if (blend) BlitBlock<false, true>(d, dst.Pitch(), s, src.Pitch(), w, h, key, opacity);
    else BlitBlock<false, false>(d, dst.Pitch(), s, src.Pitch(), w, h, key, opacity);
}

void BlitMasked(CSurface& dst, int x, int y, const CSurface& src, const Rect& srcRect,
                const CSurface& mask, const Rect& maskRect)
{
    std::array<Plane, 3> planes = {PlaneOf(dst, x, y), PlaneOf(src, srcRect.left, srcRect.top),
                                   PlaneOf(mask, maskRect.left, maskRect.top)};
    const Block a = BlockOf(srcRect);
    const Block b = BlockOf(maskRect);
    Block block = {std::min(a.width, b.width), std::min(a.height, b.height)};
    if (!Clip(planes, block)) return;

    uint32_t* d = RowOf(dst, planes[0]);
    const uint32_t* s = RowOf(src, planes[1]);
    const uint32_t* m = RowOf(mask, planes[2]);
    const int w = static_cast<int>(block.width);
    const int h = static_cast<int>(block.height);
    VectorMaskRows(d, dst.Pitch(), s, src.Pitch(), m, mask.Pitch(), w, h);
}

void Fill(CSurface& dst, const Rect& rect, uint32_t pixel, uint32_t opacity)
{
    opacity = std::min<uint32_t>(opacity, 255);
    if (opacity == 0) return;
    std::array<Plane, 1> planes = {PlaneOf(dst, rect.left, rect.top)};
    Block block = BlockOf(rect);
    if (!Clip(planes, block)) return;

    uint32_t* d = RowOf(dst, planes[0]);
    const int w = static_cast<int>(block.width);
    const int h = static_cast<int>(block.height);
    if (opacity == 255) FillRows(d, dst.Pitch(), w, h, pixel & kRgbMask);
    else VectorBlendFillRows(d, dst.Pitch(), w, h, pixel & kRgbMask, opacity);
}

void DrawBits(CSurface& dst, int x, int y, const uint8_t* rows, int width, int height,
              uint32_t pixel)
{
    // The glyph itself is the second plane, so clipping also tells which of its bits remain.
    std::array<Plane, 2> planes = {PlaneOf(dst, x, y), Plane{0, 0, width, height}};
    Block block = {width, height};
    if (!Clip(planes, block)) return;

    uint32_t* d = RowOf(dst, planes[0]);
    const int firstBit = width - 1 - static_cast<int>(planes[1].x);
    for (int64_t r = 0; r < block.height; ++r, d += dst.Pitch()) {
        const uint32_t bits = rows[planes[1].y + r];
        for (int i = 0; i < block.width; ++i) {
            if (bits & (1u << (firstBit - i))) d[i] = pixel & kRgbMask;
        }
    }
}

}  // namespace gfx
