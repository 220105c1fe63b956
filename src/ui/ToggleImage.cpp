/*
 * Makes the hit test do the toggle's whole job: a point inside flips the state and picks the
 * matching half through srcX.
 */
#include "ui/ToggleImage.h"

#include "scene/ScreenRegistry.h"
#include "sound/SoundEffect.h"
#include "sound/SoundService.h"

CToggleImage::CToggleImage(ControlCallback callback_, int x_, int y_, int z_, CSurface* surface_,
                           bool masked_, int hitMargin_, CSoundEffect* sound_)
    : CImageVisual(x_, y_, z_, surface_, 0, 0, -1, -1, true, true, masked_),
      sound(sound_),
      hitMargin(hitMargin_),
      callback(callback_)
{
    // A 60 x 40 masked surface gives a 30 x 20 element.
    width /= 2;
    if (masked) height /= 2;
    if (sound) sound->AddRef();
}

CToggleImage::~CToggleImage()
{
    if (sound) sound->Release(true);
}

bool CToggleImage::HitTest(int px, int py)
{
    const bool hit = visible && enabled && px >= x && px < x + width + hitMargin && py >= y &&
                     py < y + height;
    if (!hit) return false;
    if (sound) PlayEffect(sound, false);
    SetChecked(!checked);
    // Runs last, so the callback reads the new state from IsChecked.
    if (callback) callback(ScreenRegistry::Current(), this);
    return true;
}

void CToggleImage::SetChecked(bool checked_)
{
    checked = checked_;
    // With a width of 30 the checked half starts at 30.
    srcX = checked ? width : 0;
}
