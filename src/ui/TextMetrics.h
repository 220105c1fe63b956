#pragma once
// Text measuring and glyph-by-glyph drawing shared by the text elements.
#include <vector>

#include "core/WString.h"
#include "platform/gfx/GfxTypes.h"

class CBitmapFont;
class CSurface;

namespace textmetrics {

// Width of the text as the graphics layer reports it, with a bitmap font or the built-in font.
int Width(const CWString& text, const CBitmapFont* font);
int Width(const CWString& text, Colour colour);

// Width of the text drawn one character at a time with `spacing` between characters.
int SpacedWidth(const CWString& text, const CBitmapFont* font, int spacing);

// The longest start of `text` at most `maxWidth` pixels wide (SpacedWidth).
CWString Fit(const CWString& text, const CBitmapFont* font, int spacing, int maxWidth);

// head + the longest start of `middle` + tail that fits `maxWidth`: a line whose end (a date, a
// status) matters more than a long title in the middle. When head and tail alone do not fit,
// the start of head + tail.
CWString FitMiddle(const CWString& head, const CWString& middle, const CWString& tail,
                   const CBitmapFont* font, int spacing, int maxWidth);

// The text broken at spaces into lines of at most `maxWidth` pixels; a word wider than that is
// cut. At least one line.
std::vector<CWString> Wrap(const CWString& text, const CBitmapFont* font, int spacing, int maxWidth);

// Draws the text one character at a time at (x + offset, y); the offset grows by each
// character's drawn width plus spacing.
void DrawByCharacter(CSurface* target, int x, int y, const CWString& text, const CBitmapFont* font,
                     int spacing);

}  // namespace textmetrics
