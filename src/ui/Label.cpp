/*
 * Keeps a text's measured size and its place on the screen in step, and draws it directly or
 * through a scratch surface. SetText and SetFont both run Measure and then SetPosition with the
 * stored anchor, in that order, because placing uses the fresh width and height. Draw and GetRect
 * compare that size with the limits from SetMaxSize, which itself neither measures nor moves the
 * label.
 */
#include "ui/Label.h"

#include <algorithm>

#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Surface.h"
#include "ui/TextMetrics.h"

CLabel::CLabel(const CWString& text_, int x_, int y_, int z_, bool visible_, bool enabled_,
               int spacing_)
    : CVisual(x_, y_, z_, visible_, enabled_), spacing(spacing_)
{
    // During construction this runs CLabel's own SetText and Measure, not a subclass's overrides.
    SetText(text_);
}

void CLabel::SetPosition(int px, int py) { PlaceAt(px, py, width, height); }

void CLabel::Draw(CSurface* target)
{
    if (!target) return;
    if (width <= maxWidth && height <= maxHeight) {
        DrawTextAt(target, x, y);
        return;
    }
    // Too wide for its box: render whole, then show the right-hand end.
    CSurface scratch;
    scratch.CreateSurface(gfx::kSurfaceBlank, width, height);
    Colour background = 0;
    // The key colour is read while the scratch is still blank; once the text is drawn, a glyph
    // could cover this pixel and its colour would turn transparent.
    scratch.GetPixel(0, 0, background);
    scratch.SetColorKey(background);
    DrawTextAt(&scratch, 0, 0);
    // With width 130 and maxWidth 100 the copy starts at column 30, so the first 30 columns are
    // dropped.
    const Rect end{width - maxWidth, 0, width - 1, height};
    target->BltFast(x, y, &scratch, &end, gfx::kBltKeySrc, nullptr);
}

void CLabel::DrawTextAt(CSurface* target, int px, int py) const
{
    if (font) textmetrics::DrawByCharacter(target, px, py, text, font, spacing);
    else target->DrawText(px, py, text.Text(), colour, gfx::kTextDraw, nullptr);
}

bool CLabel::HitTest(int px, int py)
{
    Rect rect;
    GetRect(rect);
    return px >= rect.left && px < rect.right && py >= rect.top && py < rect.bottom;
}

void CLabel::GetRect(Rect& rect)
{
    rect = Rect{x, y, x + std::min(width, maxWidth), y + std::min(height, maxHeight)};
}

void CLabel::SetText(const CWString& text_)
{
    text = text_;
    Measure();
    SetPosition(anchorX, anchorY);
}

void CLabel::GetText(CWString& out) const { out = text; }

void CLabel::SetFont(CBitmapFont* font_)
{
    font = font_;
    Measure();
    SetPosition(anchorX, anchorY);
}

CBitmapFont* CLabel::GetFont() const { return font; }

void CLabel::SetColor(Colour colour_) { colour = colour_; }

void CLabel::GetSize(Size& size) const { size = Size{width, height}; }

void CLabel::Measure()
{
    // Spacing follows every character, the last one included.
    const int extra = spacing * text.Length();
    if (font) {
        width = textmetrics::Width(text, font) + extra;
        height = font->GetHeight();
    } else {
        width = textmetrics::Width(text, colour) + extra;
        height = 7;
    }
}

void CLabel::SetMaxSize(int w, int h)
{
    maxWidth = w;
    maxHeight = h;
}
