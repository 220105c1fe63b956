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
}

void CImageVisual::SetPosition(int px, int py) { PlaceAt(px, py, width, height); }

void CImageVisual::Draw(CSurface* target)
{
    if (!surface || !target) return;
    Rect src{srcX, srcY, srcX + width, srcY + height};
    int dx = x;
    int dy = y;
    const int targetWidth = target->GetWidth();
    const int targetHeight = target->GetHeight();
    if (x < 0) {
        src.left += -x;
        dx = 0;
    }
    if (x + width > targetWidth) src.right = srcX + targetWidth - x;
    if (y < 0) {
        src.top += -y;
        dy = 0;
    }
    if (y + height > targetHeight) src.bottom = srcY + targetHeight - y;
    if (src.left >= src.right || src.top >= src.bottom) return;

    // Our layer has no transient blit result, so there is nothing to retry.
    if (masked) {
        const Rect mask{src.left, src.top + height, src.right, src.bottom + height};
        target->AlphaBltFast(dx, dy, surface, &src, surface, &mask);
    } else {
        target->BltFast(dx, dy, surface, &src, bltFlags, &bltFx);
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
