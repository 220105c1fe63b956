#pragma once
// Text measuring and glyph-by-glyph drawing shared by the text elements.
#include "core/WString.h"
#include "platform/gfx/GfxTypes.h"

class CBitmapFont;
class CSurface;

namespace textmetrics {

// Width of the text as the graphics layer reports it, with a bitmap font or the built-in font.
int Width(const CWString& text, const CBitmapFont* font);
int Width(const CWString& text, Colour colour);

// Draws the text one character at a time at (x + offset, y); the offset grows by each
// character's drawn width plus spacing.
void DrawByCharacter(CSurface* target, int x, int y, const CWString& text, const CBitmapFont* font,
                     int spacing);

}  // namespace textmetrics
