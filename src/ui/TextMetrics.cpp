#include "ui/TextMetrics.h"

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
