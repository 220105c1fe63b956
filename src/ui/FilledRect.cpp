/*
 * Draws a rectangle and answers hits on it, both from the same position and size.
 */
#include "ui/FilledRect.h"

#include "platform/gfx/Surface.h"

CFilledRect::CFilledRect(int x_, int y_, int z_, int width_, int height_, Colour fillColour_,
                         bool visible_, bool enabled_)
    : CVisual(x_, y_, z_, visible_, enabled_), width(width_), height(height_), fillColour(fillColour_)
{
}

void CFilledRect::SetPosition(int px, int py) { PlaceAt(px, py, width, height); }

void CFilledRect::Draw(CSurface* target)
{
    if (!target) return;
    // Right and bottom are exclusive, as in HitTest: x 5 with width 310 covers 5 to 314.
    const Rect rect{x, y, x + width, y + height};
    const gfx::FillFx fx{opacity};
    // The opacity flag is left out at 255, so an opaque rectangle takes the plain fill.
    target->FillRect(&rect, fillColour, opacity != 255 ? gfx::kFillOpacity : 0, &fx);
    if (border) target->DrawRect(&rect, borderColour);
}

bool CFilledRect::HitTest(int px, int py)
{
    return px >= x && px < x + width && py >= y && py < y + height;
}

void CFilledRect::GetRect(Rect& rect) { rect = Rect{x, y, x + width, y + height}; }

void CFilledRect::SetBorder(bool show, Colour colour)
{
    border = show;
    if (show) borderColour = colour;
}
