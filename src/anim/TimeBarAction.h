#pragma once
// CTimeBarAction: the level clock. Counts `duration` ms down: the number label shows the
// remaining time in tenths of a second, and the bar image steps through the frames of its
// surface, a horizontal strip of frames each as large as the bar's source rectangle. Finishes
// when the time is up (label 0, last frame). Pausable. Bar and label are borrowed from the
// screen, which holds them.
#include "anim/PausableAction.h"

class CImageVisual;
class CNumberLabel;

class CTimeBarAction : public CPausableAction {
public:
    CTimeBarAction(CImageVisual* bar, CNumberLabel* label, int duration);

    void Step(uint32_t now) override;
    void Finish() override;

    CImageVisual* bar;
    CNumberLabel* label;
    int32_t duration;

private:
    int Frames() const;
    void ShowFrame(int frame);
};
