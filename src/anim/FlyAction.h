#pragma once
// CFlyAction: moves an element in a straight line from one point to another over `duration` ms
// while fading it out; it stays where the last step put it. The constructor adds the element to
// the screen; the destructor takes it off again. The action keeps its own reference to the
// element, so whoever collects a finished flight can still read it. Pausable. Frame thread only.
#include "anim/PausableAction.h"

class CScreen;
class CVisual;

class CFlyAction : public CPausableAction {
public:
    struct Point {
        int32_t x = 0;
        int32_t y = 0;
    };

    CFlyAction(CScreen* screen, CVisual* element, Point from, Point to, int duration);
    ~CFlyAction() override;

    void StartAt(uint32_t now) override;
    void Step(uint32_t now) override;
    void Finish() override;

    CScreen* screen;
    CVisual* element;
    Point from;
    Point to;
    int32_t duration;

private:
    void MoveTo(int32_t px, int32_t py);
};
