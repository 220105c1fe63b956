#pragma once
// CPausableAction: an action whose clock stops while it is paused. Pause keeps the elapsed time;
// Resume moves the start tick so that the same time has elapsed again. Pausing a paused action,
// or resuming a running one, changes nothing (otherwise the clock would jump).
#include "anim/Action.h"

class CPausableAction : public CAction {
public:
    void StartAt(uint32_t now) override
    {
        CAction::StartAt(now);
        paused = false;
    }
    void Pause(uint32_t now) override
    {
        if (paused) return;
        pausedElapsed = static_cast<int32_t>(now - static_cast<uint32_t>(startTick));
        paused = true;
    }
    void Resume(uint32_t now) override
    {
        if (!paused) return;
        startTick = static_cast<int32_t>(now - static_cast<uint32_t>(pausedElapsed));
        paused = false;
    }

    int32_t pausedElapsed = 0;
};
