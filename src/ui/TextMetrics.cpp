/*
 * Measures, shortens, wraps and draws text with extra spacing between characters. Width runs
 * DrawText in measuring mode on a tiny private surface, SpacedWidth adds the gaps, and Fit,
 * FitMiddle and Wrap decide by that result. Fit does the cutting for the other two.
 * DrawByCharacter does the visible drawing and advances by the width each DrawText call reports.
 */
#include "ui/TextMetrics.h"

#include <algorithm>

#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Surface.h"

namespace textmetrics {
namespace {
bool IsHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch < 0xDC00; }
bool IsLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch < 0xE000; }

// Measuring draws nothing, so any surface will do; a private one keeps measuring independent of
// whether a display is open (tests, elements built before the first frame).
CSurface& MeasuringSurface()
{
    // Built on first use and never deleted, so it outlives the destruction of other static
    // objects.
    static CSurface* surface = [] {
        auto* s = new CSurface;
        s->CreateSurface(gfx::kSurfaceBlank, 1, 1);
        return s;
    }();
    return *surface;
}
}  // namespace

int Width(const CWString& text, const CBitmapFont* font)
{
    int width = 0;
    MeasuringSurface().DrawText(0, 0, text.Text(), font, gfx::kTextMeasure, &width);
    return width;
}

int Width(const CWString& text, Colour colour)
{
    int width = 0;
    MeasuringSurface().DrawText(0, 0, text.Text(), colour, gfx::kTextMeasure, &width);
    return width;
}

int SpacedWidth(const CWString& text, const CBitmapFont* font, int spacing)
{
    return Width(text, font) + spacing * std::max(text.Length() - 1, 0);
}

CWString Fit(const CWString& text, const CBitmapFont* font, int spacing, int maxWidth)
{
    const auto cut = [&text](int length) {
        // Never half a surrogate pair.
        if (length > 0 && IsHighSurrogate(text.Text()[length - 1])) --length;
        return text.Left(length);
    };
    if (SpacedWidth(text, font, spacing) <= maxWidth) return text;
    // Widths grow with the length, so the cut is found by halving.
    int fits = 0, tooLong = text.Length();
    // fits stays a length that fits, or 0, and tooLong one that does not. If 6 of 10 units fit,
    // mid goes 5, 7, 6 and the loop ends with fits 6; if not even one fits, the result is empty.
    while (tooLong - fits > 1) {
        const int mid = (fits + tooLong) / 2;
        if (SpacedWidth(text.Left(mid), font, spacing) <= maxWidth) fits = mid;
        else tooLong = mid;
    }
    return cut(fits);
}

CWString FitMiddle(const CWString& head, const CWString& middle, const CWString& tail,
                   const CBitmapFont* font, int spacing, int maxWidth)
{
    const CWString whole = CWString::Concat(CWString::Concat(head, middle), tail);
    if (SpacedWidth(whole, font, spacing) <= maxWidth) return whole;
    const CWString ends = CWString::Concat(head, tail);
    const int endsWidth = SpacedWidth(ends, font, spacing);
    // When head and tail alone are too wide, the middle is dropped and the joined ends are cut
    // from the right.
    if (endsWidth > maxWidth) return Fit(ends, font, spacing, maxWidth);
    // The middle's characters meet the others with `spacing` too.
    const int room = maxWidth - endsWidth - spacing;
    // With maxWidth 100, ends 40 wide and spacing 2, the middle may take 58, since 40 + 2 + 58 is
    // 100. Too little room for one unit gives an empty middle.
    return CWString::Concat(CWString::Concat(head, Fit(middle, font, spacing, room)), tail);
}

std::vector<CWString> Wrap(const CWString& text, const CBitmapFont* font, int spacing, int maxWidth)
{
    std::vector<CWString> lines;
    CWString line;
    int start = 0;
    // The pass at start == Length handles the empty word after a trailing space, so "ab " keeps
    // its space if it fits.
    while (start <= text.Length()) {
        int end = text.FindChar(u' ', start);
        if (end < 0) end = text.Length();
        const CWString word = end > start ? text.Mid(start, end - start) : CWString();
        const CWString joined = line.Length() == 0 ? word : CWString::Concat(CWString::Concat(line, CWString(u" ")), word);
        if (line.Length() > 0 && SpacedWidth(joined, font, spacing) > maxWidth) {
            lines.push_back(line);
            // A word wider than a whole line is cut here, and its rest is not carried to the next
            // line.
            line = Fit(word, font, spacing, maxWidth);
        } else {
            line = Fit(joined, font, spacing, maxWidth);
        }
        start = end + 1;
    }
    lines.push_back(line);
    return lines;
}

void DrawByCharacter(CSurface* target, int x, int y, const CWString& text, const CBitmapFont* font,
                     int spacing)
{
    const char16_t* units = text.Text();
    int offset = 0;
    for (int i = 0; i < text.Length(); ++i) {
        // A surrogate pair is one character.
        const bool pair = IsHighSurrogate(units[i]) && i + 1 < text.Length() && IsLowSurrogate(units[i + 1]);
        const char16_t one[3] = {units[i], pair ? units[i + 1] : u'\0', 0};
        if (pair) ++i;
        int drawn = 0;
        target->DrawText(x + offset, y, one, font, gfx::kTextDraw, &drawn);
        // Glyphs 6 and 4 wide with spacing 1 put the following characters at 7 and 12 from x.
        offset += drawn + spacing;
    }
}

}  // namespace textmetrics
