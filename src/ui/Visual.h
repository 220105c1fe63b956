#pragma once
// CVisual: everything a screen draws. A reference-counted element with a position, a layer (z),
// a visible flag, a tap-acceptance flag and a command code that the screen reads from a tapped
// element. Screens keep elements in a list sorted by z and hold one counted reference per entry;
// other holders (actions, widgets) take their own.
//
// Position: SetPosition gives an anchor point; x and y follow from it by the alignments
// (0 left/top, 1 centre/middle, 2 right/bottom; anything else acts as 0) and the element's size.
// Coordinates are pixels of the 320 x 240 logical screen.
#include <cstdint>
#include <optional>

#include "core/WString.h"
#include "platform/gfx/GfxTypes.h"
#include "core/RefObject.h"

class CSurface;

struct Size {
    int width = 0;
    int height = 0;
};

class CVisual : public CRefObject {
public:
    CVisual(int x, int y, int z, bool visible, bool enabled);

    virtual void SetPosition(int x, int y) = 0;
    virtual void Draw(CSurface* target) = 0;
    virtual bool HitTest(int x, int y) = 0;
    virtual void GetRect(Rect& rect) = 0;
    // Only pictures can be faded; everything else ignores it.
    virtual void SetOpacity(uint32_t /*alpha*/) {}

    // Stores both alignments and re-places the element at its anchor at once.
    void SetAlignment(int h, int v);

    // What the test dump shows besides the geometry: a text or a value, where the class has one.
    virtual std::optional<CWString> DumpText() const;
    virtual std::optional<double> DumpValue() const;

    int32_t x;
    int32_t y;
    int32_t z;
    int32_t command = 0;  // 0 is an ordinary code
    bool visible;
    bool enabled;
    int32_t hAlign = 0;
    int32_t vAlign = 0;
    int32_t anchorX;
    int32_t anchorY;

protected:
    // The alignment rule shared by every element that has a plain width and height.
    void PlaceAt(int px, int py, int width, int height);
};
