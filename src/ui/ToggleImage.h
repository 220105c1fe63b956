#pragma once
// CToggleImage: a two-state picture (an on/off box). The surface holds the unchecked picture in
// its left half and the checked one in its right half, of equal width; a masked toggle keeps the
// masks of both in the lower half. So the element is half the surface wide (and half as high when
// masked), and its source x is 0 unchecked and one width checked.
//
// A tap flips it on pen-down, inside the screen's tap search: the sound plays once (when there is
// one), the state flips, then the callback runs - before the screen's OnTap sees the toggle.
// SetChecked changes the picture silently. Holds a counted reference to its sound.
#include "ui/ControlCallback.h"
#include "ui/ImageVisual.h"

class CSoundEffect;

class CToggleImage : public CImageVisual {
public:
    // hitMargin widens the tap area to the right of the picture.
    CToggleImage(ControlCallback callback, int x, int y, int z, CSurface* surface, bool masked,
                 int hitMargin, CSoundEffect* sound);
    ~CToggleImage() override;

    bool HitTest(int x, int y) override;
    void SetChecked(bool checked);
    bool IsChecked() const { return checked; }

    std::optional<double> DumpValue() const override { return checked ? 1.0 : 0.0; }

    CSoundEffect* sound;
    bool checked = false;
    int32_t hitMargin;
    ControlCallback callback;
};
