#pragma once
// CImageVisual: shows a rectangle of a surface. The surface is borrowed (it belongs to the
// resource cache, or to a derived class) and outlives the element.
//
// A masked picture carries its per-pixel alpha mask in the same surface, directly below the
// picture: the mask rectangle is the source rectangle moved down by `height`. Masked pictures
// ignore opacity and colour key.
#include "platform/gfx/GfxTypes.h"
#include "ui/Visual.h"

class CSurface;

class CImageVisual : public CVisual {
public:
    // A width or height of -1 means the surface's own width or height.
    CImageVisual(int x, int y, int z, CSurface* surface, int srcX, int srcY, int width, int height,
                 bool visible, bool enabled, bool masked);

    void SetPosition(int x, int y) override;
    void Draw(CSurface* target) override;
    // Inside test that also demands visible and enabled.
    bool HitTest(int x, int y) override;
    void GetRect(Rect& rect) override;
    // 255 clears the opacity bit, so an opaque picture takes the plain blit.
    void SetOpacity(uint32_t alpha) override;
    // Picks a frame of a grid of equal frames: srcX = width * column, srcY = height * row.
    virtual void SetFrame(int column, int row);
    virtual void GetSourceRect(Rect& rect);

    void SetSourceRect(int x, int y, int w, int h);

    CSurface* surface;
    int32_t srcX;
    int32_t srcY;
    int32_t width;
    int32_t height;
    bool masked;
    uint32_t bltFlags = 0;  // gfx::kBltKeySrc, gfx::kBltOpacity
    gfx::BltFx bltFx;
};
