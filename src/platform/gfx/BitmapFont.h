#pragma once
// CBitmapFont: a font made from a picture strip (format in resources/README.md). The strip is
// loaded like any surface; its key colour is taken from pixel (0, 4) before CreateFont.
#include "platform/gfx/Surface.h"

class CBitmapFont : public CSurface {
public:
    // Splits the loaded strip into glyphs. Fails on an empty or malformed strip (the font then
    // draws nothing and measures 0). A strip without a key colour yet takes pixel (0, 4)'s.
    int32_t CreateFont();
    // Glyph of a UTF-16 unit: its rectangle in the strip; false when the font has none.
    bool GlyphRect(char16_t ch, Rect& rect) const;

private:
    struct Glyph {
        char16_t ch;
        Rect rect;
    };
    std::vector<Glyph> glyphs_;
};
