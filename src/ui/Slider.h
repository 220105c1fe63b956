#pragma once
// CSlider: a horizontal control whose knob holds a value from 0.0 (left) to 1.0 (right). It never
// becomes the tapped element: it follows raw pen events instead, so its owner adds it with
// AddElement and registers it with AddPenListener. The track is a separate picture the screen
// places; the slider draws only the knob (borrowed surface).
//
// Geometry: the given y is the control's vertical centre; height is the larger of the requested
// height and the knob's. The knob travels trackWidth pixels, itself included.
//
// Pen: a down inside (x .. x + trackWidth, y .. y + height) while visible and enabled sets the
// value from the point and starts a drag; moves during the drag follow the point wherever it goes,
// clamped to 0.0 .. 1.0; the up ends the drag. The callback runs on each of these, and on SetValue
// (which does not clamp).
#include "ui/ControlCallback.h"
#include "ui/PenListener.h"
#include "ui/Visual.h"

class CSurface;

class CSlider : public CVisual, public CPenListener {
public:
    CSlider(int x, int y, int z, CSurface* knob, int trackWidth, int height, bool visible,
            bool enabled);

    // Keeps the control where it is; only the anchor follows.
    void SetPosition(int x, int y) override;
    void Draw(CSurface* target) override;
    bool HitTest(int /*x*/, int /*y*/) override { return false; }
    void GetRect(Rect& rect) override;
    void OnPen(int type, int x, int y, uint32_t tick) override;

    void SetValue(double value);
    void SetCallback(ControlCallback callback_) { callback = callback_; }

    std::optional<double> DumpValue() const override { return value; }

    double value = 0.5;
    CSurface* knob;
    int32_t trackWidth;
    int32_t height;
    int32_t knobWidth;
    int32_t knobHeight;
    bool dragging = false;
    ControlCallback callback = nullptr;

private:
    void FollowPen(int px);
};
