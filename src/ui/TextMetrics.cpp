#include "ui/TextMetrics.h"

#include <algorithm>

#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Surface.h"

namespace textmetrics {
namespace {
// Measuring draws nothing, so any surface will do; a private one keeps measuring independent of
// whether a display is open (tests, elements built before the first frame).
CSurface& MeasuringSurface()
{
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
    if (SpacedWidth(text, font, spacing) <= maxWidth) return text;
    // Widths grow with the length, so the cut is found by halving.
    int fits = 0, tooLong = text.Length();
    while (tooLong - fits > 1) {
        const int mid = (fits + tooLong) / 2;
        if (SpacedWidth(text.Left(mid), font, spacing) <= maxWidth) fits = mid;
        else tooLong = mid;
    }
    return text.Left(fits);
}

CWString FitMiddle(const CWString& head, const CWString& middle, const CWString& tail,
                   const CBitmapFont* font, int spacing, int maxWidth)
{
    const CWString whole = CWString::Concat(CWString::Concat(head, middle), tail);
    if (SpacedWidth(whole, font, spacing) <= maxWidth) return whole;
    const CWString ends = CWString::Concat(head, tail);
    const int endsWidth = SpacedWidth(ends, font, spacing);
    if (endsWidth > maxWidth) return Fit(ends, font, spacing, maxWidth);
    // The middle's characters meet the others with `spacing` too.
    const int room = maxWidth - endsWidth - spacing;
    return CWString::Concat(CWString::Concat(head, Fit(middle, font, spacing, room)), tail);
}

void DrawByCharacter(CSurface* target, int x, int y, const CWString& text, const CBitmapFont* font,
                     int spacing)
{
    const char16_t* units = text.Text();
    int offset = 0;
    for (int i = 0; i < text.Length(); ++i) {
        const char16_t one[2] = {units[i], 0};
        int drawn = 0;
        target->DrawText(x + offset, y, one, font, gfx::kTextDraw, &drawn);
        offset += drawn + spacing;
    }
}

}  // namespace textmetrics
