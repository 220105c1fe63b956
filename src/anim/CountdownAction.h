#pragma once
// CCountdownAction: counts a number label down from `from` to `to` in `steps` equal steps over
// `duration` ms (the game's multiplier: 300, 271, ... 39 for 3000 ms each, then 1). Never
// finishes by itself: after the duration it keeps showing `to`. Pausable. Holds a reference to
// the label when one is given. The caller keeps duration >= steps.
#include "anim/PausableAction.h"

class CNumberLabel;

class CCountdownAction : public CPausableAction {
public:
    CCountdownAction(CNumberLabel* label, int duration, int from, int to, int steps);
    ~CCountdownAction() override;

    void StartAt(uint32_t now) override;
    void Step(uint32_t now) override;
    void Finish() override;

    int32_t duration;
    int32_t from;
    int32_t to;
    int32_t steps;
    int32_t value;
    CNumberLabel* label;

private:
    void Show(int v);
};
