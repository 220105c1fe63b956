#pragma once
// The blitters of the graphics layer, all in one place (their SIMD row loops in BlitKernels.cpp).
// Each one clips its rectangles against every surface it touches before it looks at a pixel, so
// any rectangle, any position and any surface (empty ones included) is safe: what lies outside a
// buffer is simply left out. The source rectangle keeps its place relative to the destination
// point: the part of it that hangs off the source surface is not drawn, the rest lands where it
// would have landed anyway.
//
// Pixels are XRGB8888; the X byte is ignored on reading and written as 0 by the blending paths
// (a mask blit leaves alone every run of eight pixels, counted from the rectangle's left edge,
// whose alphas are all 0).
//
// Blending rounds to nearest: out = round((s * a + d * (255 - a)) / 255) per channel, exact for
// every s, d, a (so a = 255 gives s and a = 0 gives d).
#include <cstdint>

#include "platform/gfx/GfxTypes.h"

class CSurface;

namespace gfx {

constexpr uint32_t kRgbMask = 0x00FFFFFF;

// One pixel blended as above; a is 0..255.
constexpr uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t a)
{
    // Red and blue share one 32-bit word in two 16-bit lanes; each lane holds at most
    // 255 * 255 + 128, and adding lane >> 8 then shifting by 8 divides by 255 with rounding
    // (t + 128 + ((t + 128) >> 8)) >> 8 == round(t / 255) for t <= 255 * 255.
    const uint32_t ia = 255 - a;
    uint32_t rb = (s & 0x00FF00FF) * a + (d & 0x00FF00FF) * ia + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    uint32_t g = ((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * ia + 0x80;
    g = (g + (g >> 8)) & 0xFF00;
    return rb | g;
}

// Alpha of a mask pixel: its brightness (R + 2G + B) / 4.
constexpr uint32_t MaskAlpha(uint32_t m)
{
    return (((m >> 16) & 0xFF) + 2 * ((m >> 8) & 0xFF) + (m & 0xFF)) >> 2;
}

// Copies srcRect of src to (x, y) of dst. useKey leaves out source pixels equal to keyPixel
// (XRGB form); opacity 255 copies, 0 draws nothing, anything between blends.
void Blit(CSurface& dst, int x, int y, const CSurface& src, const Rect& srcRect, bool useKey,
          uint32_t keyPixel, uint32_t opacity);

// Blends srcRect of src onto (x, y) of dst, each pixel with the MaskAlpha of the pixel at the same
// place in maskRect of mask. The two rectangles should be the same size; the smaller one wins.
void BlitMasked(CSurface& dst, int x, int y, const CSurface& src, const Rect& srcRect,
                const CSurface& mask, const Rect& maskRect);

// Fills rect of dst with pixel (XRGB), blended with opacity (255 opaque, 0 nothing).
void Fill(CSurface& dst, const Rect& rect, uint32_t pixel, uint32_t opacity);

// Sets the pixels of a 1-bit glyph: rows[r] holds the row r of a width-pixel-wide cell, its most
// significant used bit (1 << (width - 1)) being the leftmost column; width is at most 8.
void DrawBits(CSurface& dst, int x, int y, const uint8_t* rows, int width, int height,
              uint32_t pixel);

// The blitters use the widest vectors the processor has (BlitKernels.h); tests turn that off to
// check the SSE2 kernels, which give the same pixels. Answers whether wider ones were in use.
// Not thread-safe.
bool AllowWideVectors(bool allow);

}  // namespace gfx
