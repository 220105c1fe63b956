/*
 * Turns elapsed time into two readings, a label value and a frame of the bar's strip. Step works
 * both out afresh each time and calls Finish once no whole millisecond is left. The label may be
 * null; the bar may not.
 */
#include "anim/TimeBarAction.h"

#include <cassert>

#include "platform/gfx/Surface.h"
#include "ui/ImageVisual.h"
#include "ui/NumberLabel.h"

CTimeBarAction::CTimeBarAction(CImageVisual* bar_, CNumberLabel* label_, int duration_)
    : bar(bar_), label(label_), duration(duration_)
{
    assert(bar && bar->width > 0 && "a time bar needs a bar image with a frame width");
    if (label) label->SetValue(duration / 100);
}

void CTimeBarAction::Step(uint32_t now)
{
    if (paused) return;
    const int32_t elapsed = static_cast<int32_t>(now - static_cast<uint32_t>(startTick));
    const int32_t remaining = duration - elapsed;
    // 12345 ms left shows as 123, with the fraction of a tenth dropped.
    if (label) label->SetValue(remaining / 100);
    if (remaining < 1) {
        finished = true;
        Finish();
        return;
    }
    const int frames = Frames();
    // A strip of one frame has nothing to step through.
    const int32_t frameTime = frames > 1 ? duration / (frames - 1) : 0;
    const int frame = frameTime > 0 ? elapsed / frameTime : 0;
    // Rounding of the frame time must not run past the strip.
    ShowFrame(frame < frames ? frame : frames - 1);
}

void CTimeBarAction::Finish()
{
    finished = true;
    ShowFrame(Frames() - 1);
    if (label) label->SetValue(0);
}

int CTimeBarAction::Frames() const
{
    const int strip = bar->surface ? bar->surface->GetWidth() : 0;
    const int frames = strip / bar->width;
    // At least one frame is reported, even without a surface, so that Frames() - 1 is never
    // negative.
    return frames > 0 ? frames : 1;
}

void CTimeBarAction::ShowFrame(int frame)
{
    bar->SetSourceRect(frame * bar->width, 0, bar->width, bar->height);
}
