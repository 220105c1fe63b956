// The bitmap-font strip reader: any strip of pixels split into glyphs, then every glyph drawn
// and measured. Input: width (2 bytes, little-endian), height (1 byte), then one grey level per
// pixel, row by row (missing pixels are black).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Surface.h"

namespace {
constexpr int kMaxWidth = 4096;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const int width = (data[0] | data[1] << 8) % kMaxWidth + 1;
    const int height = data[2] % 64 + 1;
    data += 3;
    size -= 3;
    CBitmapFont font;
    if (font.CreateSurface(0, width, height) < 0) std::abort();
    for (size_t i = 0; i < size && i < static_cast<size_t>(width) * height; ++i)
        font.Pixels()[i] = data[i] * 0x010101u;
    const bool made = font.CreateFont() >= 0;

    std::u16string text;
    for (char16_t ch = 0; ch < 0x90; ++ch) text.push_back(ch == 0 ? u'\x7F' : ch);
    text.push_back(u'\xFFFF');
    CSurface target;
    target.CreateSurface(0, 64, 24);
    int drawn = -1, measured = -1;
    target.DrawText(-10, 3, text.c_str(), &font, 0, &drawn);
    target.DrawText(0, 0, text.c_str(), &font, gfx::kTextMeasure, &measured);
    if (drawn != measured || drawn < 0) std::abort();
    // A font that could not be made measures nothing.
    if (!made && measured != 0) std::abort();
    for (char16_t ch = u' '; ch <= u'~'; ++ch) {
        Rect rect;
        if (font.GlyphRect(ch, rect) != made) std::abort();
        if (made && (rect.left < 0 || rect.right > width || rect.left >= rect.right || rect.bottom != height))
            std::abort();
    }
    return 0;
}
