#include "platform/gfx/Blit.h"

#include <algorithm>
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
// lies inside every surface at once: once per draw, both axes in one pass. 64-bit so that no
// rectangle, however wild, overflows.
struct Plane {
    int64_t x, y;
    int64_t width, height;
};

struct Block {
    int64_t width, height;
};

// Inlined and over separate planes rather than an array: for the many small blits of a frame a
// call, or planes stored to the stack and read back as vectors, would cost as much as the work.
template <class... Planes>
[[gnu::always_inline]] inline bool Clip(Block& block, Planes&... planes)
{
    // Most draws lie inside every surface: then one test of sign bits, and nothing to trim.
    const int64_t outside = (... | (planes.x | planes.y | (planes.width - planes.x - block.width) |
                                    (planes.height - planes.y - block.height)));
    if (outside >= 0) return block.width > 0 && block.height > 0;
    int64_t leadX = 0, leadY = 0;
    ((leadX = std::max(leadX, -planes.x), leadY = std::max(leadY, -planes.y)), ...);
    block.width -= leadX;
    block.height -= leadY;
    ((planes.x += leadX, planes.y += leadY), ...);
    ((block.width = std::min(block.width, planes.width - planes.x)), ...);
    ((block.height = std::min(block.height, planes.height - planes.y)), ...);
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

constexpr int kNarrowRow = 64;

// A plain copy; the rectangles may overlap (a surface onto itself). When both blocks are whole
// rows of surfaces without padding, they are one run of memory and take one memmove.
void CopyRows(uint32_t* d, int dPitch, const uint32_t* s, int sPitch, int width, int height)
{
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    if (width == dPitch && width == sPitch) {
        std::memmove(d, s, rowBytes * static_cast<size_t>(height));
        return;
    }
    // Overlapping blocks of one surface, the destination below: bottom row first.
    if (d > s && d < s + static_cast<ptrdiff_t>(height) * sPitch) {
        for (int row = height - 1; row >= 0; --row)
            std::memmove(d + static_cast<ptrdiff_t>(row) * dPitch, s + static_cast<ptrdiff_t>(row) * sPitch, rowBytes);
        return;
    }
    for (int row = 0; row < height; ++row, d += dPitch, s += sPitch) std::memmove(d, s, rowBytes);
}

}  // namespace

void Blit(CSurface& dst, int x, int y, const CSurface& src, const Rect& srcRect, bool useKey,
          uint32_t keyPixel, uint32_t opacity)
{
    opacity = std::min<uint32_t>(opacity, 255);
    if (opacity == 0) return;
    Plane to = PlaneOf(dst, x, y), from = PlaneOf(src, srcRect.left, srcRect.top);
    Block block = BlockOf(srcRect);
    if (!Clip(block, to, from)) return;

    uint32_t* d = RowOf(dst, to);
    const uint32_t* s = RowOf(src, from);
    const int w = static_cast<int>(block.width);
    const int h = static_cast<int>(block.height);
    const int dp = dst.Pitch(), sp = src.Pitch();
    const uint32_t key = keyPixel & kRgbMask;
    const BlitKernels& k = Kernels();
    if (opacity == 255 && !useKey) {
        // Narrow rows of two surfaces cost more in memmove calls than in copying.
        if (w < kNarrowRow && &dst != &src) return k.copy(d, dp, s, sp, w, h, key, opacity);
        return CopyRows(d, dp, s, sp, w, h);
    }
    const BlitRowsFn kernel = opacity == 255 ? k.key : useKey ? k.keyBlend : k.blend;
    kernel(d, dp, s, sp, w, h, key, opacity);
}

void BlitMasked(CSurface& dst, int x, int y, const CSurface& src, const Rect& srcRect,
                const CSurface& mask, const Rect& maskRect)
{
    Plane to = PlaneOf(dst, x, y), from = PlaneOf(src, srcRect.left, srcRect.top),
          alphaFrom = PlaneOf(mask, maskRect.left, maskRect.top);
    const Block a = BlockOf(srcRect);
    const Block b = BlockOf(maskRect);
    Block block = {std::min(a.width, b.width), std::min(a.height, b.height)};
    if (!Clip(block, to, from, alphaFrom)) return;

    const uint8_t* alpha = mask.AlphaPlane() + static_cast<ptrdiff_t>(alphaFrom.y) * mask.GetWidth() + alphaFrom.x;
    const BlitKernels& k = Kernels();
    const MaskRowsFn kernel = block.width <= 16 ? k.narrowMask : k.mask;
    kernel(RowOf(dst, to), dst.Pitch(), RowOf(src, from), src.Pitch(), alpha, mask.GetWidth(),
           static_cast<int>(block.width), static_cast<int>(block.height));
}

void Fill(CSurface& dst, const Rect& rect, uint32_t pixel, uint32_t opacity)
{
    opacity = std::min<uint32_t>(opacity, 255);
    if (opacity == 0) return;
    Plane to = PlaneOf(dst, rect.left, rect.top);
    Block block = BlockOf(rect);
    if (!Clip(block, to)) return;

    const BlitKernels& k = Kernels();
    (opacity == 255 ? k.fill : k.blendFill)(RowOf(dst, to), dst.Pitch(), static_cast<int>(block.width),
                                            static_cast<int>(block.height), pixel & kRgbMask, opacity);
}

void DrawBits(CSurface& dst, int x, int y, const uint8_t* rows, int width, int height,
              uint32_t pixel)
{
    // The glyph itself is the second plane, so clipping also tells which of its bits remain.
    Plane to = PlaneOf(dst, x, y), glyph = {0, 0, width, height};
    Block block = {width, height};
    if (!Clip(block, to, glyph)) return;

    uint32_t* d = RowOf(dst, to);
    const int firstBit = width - 1 - static_cast<int>(glyph.x);
    for (int64_t r = 0; r < block.height; ++r, d += dst.Pitch()) {
        const uint32_t bits = rows[glyph.y + r];
        for (int i = 0; i < block.width; ++i) {
            if (bits & (1u << (firstBit - i))) d[i] = pixel & kRgbMask;
        }
    }
}

}  // namespace gfx
