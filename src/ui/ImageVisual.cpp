#include "ui/ImageVisual.h"

#include "platform/gfx/Surface.h"

CImageVisual::CImageVisual(int x_, int y_, int z_, CSurface* surface_, int srcX_, int srcY_,
                           int width_, int height_, bool visible_, bool enabled_, bool masked_)
    : CVisual(x_, y_, z_, visible_, enabled_),
      surface(surface_),
      srcX(srcX_),
      srcY(srcY_),
      width(width_),
      height(height_),
      masked(masked_)
{
    if (width == -1) width = surface ? surface->GetWidth() : 0;
    if (height == -1) height = surface ? surface->GetHeight() : 0;
    // The mask's alpha plane is made now, with the pictures, not at the first frame.
    if (masked && surface) surface->AlphaPlane();
}

void CImageVisual::SetPosition(int px, int py) { PlaceAt(px, py, width, height); }

void CImageVisual::Draw(CSurface* target)
{
    if (!surface || !target) return;
    // The blitters clip against the target (and the picture) themselves, once per draw; the
    // mask rectangle lies a picture's height below, and is clipped alike.
    const Rect src{srcX, srcY, srcX + width, srcY + height};
    if (masked) {
        const Rect mask{srcX, srcY + height, srcX + width, srcY + 2 * height};
        target->AlphaBltFast(x, y, surface, &src, surface, &mask);
    } else {
        target->BltFast(x, y, surface, &src, bltFlags, &bltFx);
    }
}

bool CImageVisual::HitTest(int px, int py)
{
    return visible && enabled && px >= x && px < x + width && py >= y && py < y + height;
}

void CImageVisual::GetRect(Rect& rect) { rect = Rect{x, y, x + width, y + height}; }

void CImageVisual::SetOpacity(uint32_t alpha)
{
    bltFx.opacity = alpha;
    if (alpha == 255) bltFlags &= ~gfx::kBltOpacity;
    else bltFlags |= gfx::kBltOpacity;
}

void CImageVisual::SetFrame(int column, int row)
{
    srcX = width * column;
    srcY = height * row;
}

void CImageVisual::GetSourceRect(Rect& rect) { rect = Rect{srcX, srcY, srcX + width, srcY + height}; }

void CImageVisual::SetSourceRect(int x_, int y_, int w, int h)
{
    srcX = x_;
    srcY = y_;
    width = w;
    height = h;
}
