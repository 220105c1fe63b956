/*
 * Turns raw pen events into a value and draws the knob from it. OnPen starts, continues and ends a
 * drag, FollowPen converts the pen's x into the value and reports it, and Draw does the reverse
 * conversion. Both conversions use trackWidth - knobWidth, the distance the knob's left edge can
 * move.
 */
#include "ui/Slider.h"

#include <algorithm>

#include "platform/gfx/Surface.h"
#include "scene/ScreenRegistry.h"

CSlider::CSlider(int x_, int y_, int z_, CSurface* knob_, int trackWidth_, int height_,
                 bool visible_, bool enabled_)
    : CVisual(x_, y_, z_, visible_, enabled_),
      knob(knob_),
      trackWidth(trackWidth_),
      knobWidth(knob_ ? knob_->GetWidth() : 0),
      knobHeight(knob_ ? knob_->GetHeight() : 0)
{
    height = std::max(height_, knobHeight);
    y -= height / 2;
}

void CSlider::SetPosition(int /*x*/, int /*y*/)
{
    // The parameters are unnamed, so x and y here are the slider's own fields.
    anchorX = x;
    anchorY = y;
}

void CSlider::Draw(CSurface* target)
{
    if (!target || !knob) return;
    const int left = static_cast<int>(value * (trackWidth - knobWidth) + x);
    const int top = y + (height - knobHeight) / 2;
    const Rect whole{0, 0, knobWidth, knobHeight};
    target->BltFast(left, top, knob, &whole, 0, nullptr);
}

void CSlider::GetRect(Rect& rect) { rect = Rect{x, y, x + trackWidth, y + height}; }

void CSlider::OnPen(int type, int px, int py, uint32_t /*tick*/)
{
    switch (type) {
    case 1:
        if (!visible || !enabled || px < x || px >= x + trackWidth || py < y || py >= y + height)
            return;
        FollowPen(px);
        dragging = true;
        break;
    case 3:
        if (dragging) FollowPen(px);
        break;
    case 2:
        // An up that ends no drag of this slider also arrives here and must not run the callback.
        if (!dragging) return;
        dragging = false;
        if (callback) callback(ScreenRegistry::Current(), this);
        break;
    default:
        break;
    }
}

void CSlider::FollowPen(int px)
{
    // The knob's centre follows the pen.
    const int offset = px - knobWidth / 2 - x;
    // With x 50, track 200 and knob 20, a pen at 150 gives offset 90 and travel 180, so value 0.5;
    // Draw then puts the knob at 140 to 160, centred on the pen.
    const int travel = trackWidth - knobWidth;
    // A track no wider than the knob leaves it nowhere to go.
    value = travel > 0 ? static_cast<double>(offset) / static_cast<double>(travel) : 0.0;
    if (value >= 1.0) value = 1.0;
    if (value <= 0.0) value = 0.0;
    if (callback) callback(ScreenRegistry::Current(), this);
}

void CSlider::SetValue(double value_)
{
    value = value_;
    if (callback) callback(ScreenRegistry::Current(), this);
}
