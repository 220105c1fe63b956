#pragma once
// CFadeAction: fades an element's opacity from `from` to `to` over `duration` ms, `repeats`
// times (0: for ever). Holds a reference to the element; with removeAtEnd it also takes the
// element off the current screen when the action is destroyed. Runs on through a pause.
#include "anim/Action.h"

class CVisual;

class CFadeAction : public CAction {
public:
    CFadeAction(CVisual* element, int from, int to, int duration, int repeats, bool removeAtEnd);
    ~CFadeAction() override;

    void StartAt(uint32_t now) override;
    void Step(uint32_t now) override;
    void Finish() override;

    CVisual* element;
    int32_t duration;
    int32_t repeats;
    int32_t remaining;  // -1: for ever
    int32_t from;
    int32_t to;
    bool removeAtEnd;
};
