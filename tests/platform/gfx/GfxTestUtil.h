#pragma once
// Helpers for the graphics tests: surfaces framed by a border of known pixels (to catch writes
// and reads outside a surface), pixel patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Surface.h"

namespace gfxtest {

// A surface attached to the inside of a larger buffer; the frame around it keeps `border`
// pixels. A target's frame must stay untouched; a source's frame holds a colour that must never
// show up in a target.
struct Framed {
    static constexpr int kFrame = 3;
    int width, height;
    uint32_t border;
    std::vector<uint32_t> buffer;
    CSurface surface;

    Framed(int w, int h, uint32_t borderPixel, uint32_t fill)
        : width(w), height(h), border(borderPixel),
          buffer(static_cast<size_t>(Stride()) * (h + 2 * kFrame), borderPixel)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) At(x, y) = fill;
        surface.Attach(&At(0, 0), w, h, Stride());
    }
    Framed(const Framed&) = delete;

    int Stride() const { return width + 2 * kFrame; }
    // Any pixel of the buffer, frame included (x, y from -kFrame).
    uint32_t& At(int x, int y)
    {
        return buffer[static_cast<size_t>(y + kFrame) * Stride() + x + kFrame];
    }
    bool FrameIntact()
    {
        for (int y = -kFrame; y < height + kFrame; ++y)
            for (int x = -kFrame; x < width + kFrame; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < width && y < height;
                if (!inside && At(x, y) != border) return false;
            }
        return true;
    }
};

// A w x h blank surface whose pixel (x, y) is pattern(x, y).
template <typename F>
void Paint(CSurface& s, F pattern)
{
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) s.Pixels()[y * s.Pitch() + x] = pattern(x, y);
}

inline uint32_t PixelAt(const CSurface& s, int x, int y) { return s.Pixels()[y * s.Pitch() + x]; }

// A GIF87a file of a picture with at most four colours, written by hand: every pixel pair is
// preceded by a clear code, so the LZW codes stay three bits wide and the encoder stays trivial.
inline std::vector<uint8_t> MakeGif(int width, int height, const uint32_t palette[4], const uint8_t* indices)
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '7', 'a'};
    auto put16 = [&](int v) { out.push_back(uint8_t(v & 0xFF)), out.push_back(uint8_t(v >> 8)); };
    put16(width);
    put16(height);
    out.insert(out.end(), {0x91, 0, 0});  // global table of 4 colours, 2 bits of resolution
    for (int i = 0; i < 4; ++i) out.insert(out.end(), {uint8_t(palette[i] >> 16), uint8_t(palette[i] >> 8), uint8_t(palette[i])});
    out.push_back(0x2C);
    put16(0), put16(0), put16(width), put16(height);
    out.push_back(0);  // no local table, not interlaced
    out.push_back(2);  // minimum code size

    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int count = 0;
    auto code = [&](uint32_t c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) data.push_back(uint8_t(bits)), bits >>= 8, count -= 8;
    };
    const int n = width * height;
    for (int i = 0; i < n; ++i) {
        if (i % 2 == 0) code(4);  // clear
        code(indices[i]);
    }
    code(5);  // end of information
    if (count > 0) data.push_back(uint8_t(bits));
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t len = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(len));
        out.insert(out.end(), data.begin() + at, data.begin() + at + len);
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

}  // namespace gfxtest
