#pragma once
// CAction: base of every timed action. Created unstarted (startTick -1), started at a tick,
// stepped by its screen once per frame with the current tick while it is started, unfinished
// and its start tick lies strictly before now, and dropped by the screen once it is finished:
// the screen then calls Finish() once more, so Finish must be harmless twice.
// Ticks are milliseconds of platform::TickCount(), compared as signed 32-bit values.
// Frame thread only. Whoever keeps a pointer beyond the screen's list holds its own reference.
#include <cstdint>

#include "core/RefObject.h"

class CAction : public CRefObject {
public:
    virtual void Start();
    virtual void StartAt(uint32_t now);
    // Puts the target into its end state and sets finished.
    virtual void Finish() = 0;
    // Brings the target to its state at tick now.
    virtual void Step(uint32_t now) = 0;
    virtual void Refresh();
    virtual void Pause(uint32_t /*now*/) {}
    virtual void Resume(uint32_t /*now*/) {}

    bool Started() const { return started; }

    int32_t startTick = -1;
    // Kept apart from startTick: tick 0xFFFFFFFF is a start like any other, not "never".
    bool started = false;
    bool finished = false;
    bool paused = false;
};
