#pragma once
// CCaretPulseAction: makes a text box's caret pulse. Every step sets the caret opacity to a
// sawtooth of the absolute tick, falling from 255 to 1 by one step every 3 ms and jumping back
// every 765 ms. Never finishes by itself; the box finishes it when it hides its caret. Not
// pausable. The box owns the action, so the action's pointer to it is not counted.
#include "anim/Action.h"

// What the pulse drives; the text box is one, and the action needs to know no more of it.
class CCaretHolder {
public:
    virtual void SetCaretOpacity(uint32_t opacity) = 0;

protected:
    ~CCaretHolder() = default;
};

class CCaretPulseAction : public CAction {
public:
    // The duration is not used: the pulse runs until it is finished.
    CCaretPulseAction(CCaretHolder* box, int duration);

    void Step(uint32_t now) override;
    void Finish() override { finished = true; }

    // The opacity at tick now.
    static uint32_t OpacityAt(uint32_t now);

    CCaretHolder* box;
};
