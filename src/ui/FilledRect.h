#pragma once
// CFilledRect: a rectangle filled with one colour, with an optional one-pixel border. With
// opacity 0 (the value after construction) it draws nothing visible and serves as an invisible
// tap area laid over a button painted into a background picture.
#include "platform/gfx/GfxTypes.h"
#include "ui/Visual.h"

class CFilledRect : public CVisual {
public:
    CFilledRect(int x, int y, int z, int width, int height, Colour fillColour, bool visible,
                bool enabled);

    void SetPosition(int x, int y) override;
    void Draw(CSurface* target) override;
    // Inside test only: the screen asks only visible, enabled elements.
    bool HitTest(int x, int y) override;
    void GetRect(Rect& rect) override;
    void SetOpacity(uint32_t alpha) override { opacity = alpha; }

    // The colour is kept only when the border is shown.
    void SetBorder(bool show, Colour colour);

    int32_t width;
    int32_t height;
    Colour fillColour;
    Colour borderColour = 0;
    bool border = false;
    uint32_t opacity = 0;
};
