#pragma once
// Tiny surfaces and fonts for the element tests, built in memory.
#include <memory>

#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Surface.h"

namespace uifix {

constexpr uint32_t kSentinel = 0x00ABCDEF;  // a target pixel nothing draws

// A distinct pixel for every (x, y) of a small source.
constexpr uint32_t Code(int x, int y) { return 0x00100000u + static_cast<uint32_t>(x) * 256u + static_cast<uint32_t>(y); }

inline std::unique_ptr<CSurface> Coded(int width, int height)
{
    auto s = std::make_unique<CSurface>();
    s->CreateSurface(gfx::kSurfaceBlank, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) s->Pixels()[y * s->Pitch() + x] = Code(x, y);
    return s;
}

inline std::unique_ptr<CSurface> Filled(int width, int height, uint32_t pixel = kSentinel)
{
    auto s = std::make_unique<CSurface>();
    s->CreateSurface(gfx::kSurfaceBlank, width, height);
    for (int i = 0; i < width * height; ++i) s->Pixels()[i] = pixel;
    return s;
}

inline uint32_t At(const CSurface& s, int x, int y) { return s.Pixels()[y * s.Pitch() + x] & 0x00FFFFFF; }

// A bitmap font whose every glyph (space to tilde) is `glyphWidth` wide and `height` high, marker
// row included. Each glyph's ink is its left column, in `ink`; the rest is black, the key colour.
constexpr uint32_t kMarker = 0x00FF00FF;
inline std::unique_ptr<CBitmapFont> EvenFont(int glyphWidth, int height, uint32_t ink = 0x00FFFFFF)
{
    constexpr int kGlyphs = 0x7F - 0x20;
    auto font = std::make_unique<CBitmapFont>();
    font->CreateSurface(gfx::kSurfaceBlank, kGlyphs * glyphWidth + 1, height);
    for (int k = 0; k <= kGlyphs; ++k) {
        const int x = k * glyphWidth;
        font->Pixels()[x] = kMarker;
        if (k < kGlyphs)
            for (int y = 1; y < height; ++y) font->Pixels()[y * font->Pitch() + x] = ink;
    }
    Colour key = 0;
    font->GetPixel(1, 4, key);
    font->SetColorKey(key);
    font->CreateFont();
    return font;
}

}  // namespace uifix
