/*
 * Keeps the anchor apart from the drawn position, so alignment can be changed repeatedly without
 * drift.
 */
#include "ui/Visual.h"


CVisual::CVisual(int x_, int y_, int z_, bool visible_, bool enabled_)
    : x(x_), y(y_), z(z_), visible(visible_), enabled(enabled_), anchorX(x_), anchorY(y_)
{
}

void CVisual::SetAlignment(int h, int v)
{
    hAlign = h;
    vAlign = v;
    // Starts from the anchor, not x and y, which already contain the old alignment's shift.
    SetPosition(anchorX, anchorY);
}

std::optional<CWString> CVisual::DumpText() const { return std::nullopt; }
std::optional<double> CVisual::DumpValue() const { return std::nullopt; }

void CVisual::PlaceAt(int px, int py, int width, int height)
{
    anchorX = px;
    anchorY = py;
    // Integer halving truncates toward zero, as the layouts expect.
    switch (hAlign) {
    // For px 100 and width 31, x is 100 - 15 = 85.
    case 1: x = px - width / 2; break;
    case 2: x = px - width; break;
    default: x = px; break;
    }
    switch (vAlign) {
    case 1: y = py - height / 2; break;
    case 2: y = py - height; break;
    default: y = py; break;
    }
}
