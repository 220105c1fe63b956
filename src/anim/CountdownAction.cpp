/*
 * Derives the shown value from elapsed time at each step instead of counting down, so late or
 * skipped steps add up to no error. StartAt and Finish show the two end values, and Show keeps
 * `value` and the label equal.
 */
#include "anim/CountdownAction.h"

#include <cassert>

#include "rules/LevelRules.h"
#include "ui/NumberLabel.h"

CCountdownAction::CCountdownAction(CNumberLabel* label_, int duration_, int from_, int to_,
                                   int steps_)
    : duration(duration_), from(from_), to(to_), steps(steps_ < 1 ? 1 : steps_), value(from_),
      label(label_)
{
    assert(duration / steps > 0 && "a count-down step needs at least 1 ms");
    if (label) label->AddRef();
}

CCountdownAction::~CCountdownAction()
{
    if (label) label->Release(true);
}

void CCountdownAction::StartAt(uint32_t now)
{
    CPausableAction::StartAt(now);
    Show(from);
}

void CCountdownAction::Step(uint32_t now)
{
    if (paused) return;
    // Unsigned subtraction stays right when the tick counter wraps: 0x10 - 0xFFFFFFF0 gives 32 ms.
    const int32_t elapsed = static_cast<int32_t>(now - static_cast<uint32_t>(startTick));
    Show(rules::CountdownValue(elapsed, duration, from, to, steps));
}

void CCountdownAction::Finish()
{
    finished = true;
    Show(to);
}

void CCountdownAction::Show(int v)
{
    value = v;
    if (label) label->SetValue(v);
}
