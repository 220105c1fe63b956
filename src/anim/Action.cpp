/*
 * Marks an action as started at a tick; Refresh steps it to that same tick, showing its opening
 * state again.
 */
#include "anim/Action.h"

#include "platform/clock/Clock.h"

void CAction::Start() { StartAt(platform::TickCount()); }

void CAction::StartAt(uint32_t now)
{
    startTick = static_cast<int32_t>(now);
    started = true;
    finished = false;
}

void CAction::Refresh() { Step(static_cast<uint32_t>(startTick)); }
