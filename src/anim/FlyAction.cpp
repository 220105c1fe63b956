/*
 * Interpolates position and opacity from the share of the flight time that has passed. Finish only
 * sets the flag and moves nothing, so an element that must end exactly on `to` cannot rely on it.
 */
#include "anim/FlyAction.h"

#include <cassert>

#include "scene/Screen.h"
#include "ui/Visual.h"

CFlyAction::CFlyAction(CScreen* screen_, CVisual* element_, Point from_, Point to_, int duration_)
    : screen(screen_), element(element_), from(from_), to(to_), duration(duration_)
{
    assert(screen && element && duration > 0 && "a flight needs a screen, an element and a time");
    element->AddRef();
    screen->AddElement(element);
}

CFlyAction::~CFlyAction()
{
    // The removal needs a live element, so the action's own reference goes last.
    screen->RemoveElement(element);
    element->Release(true);
}

void CFlyAction::StartAt(uint32_t now)
{
    CPausableAction::StartAt(now);
    MoveTo(from.x, from.y);
}

void CFlyAction::Step(uint32_t now)
{
    if (paused || finished) return;
    const int32_t elapsed = static_cast<int32_t>(now - static_cast<uint32_t>(startTick));
    if (elapsed >= duration) {
        Finish();
        return;
    }
    // f stays below 1 here because a full duration has already returned. With x from 100 to 20
    // over 400 ms, a step at 100 ms has f = 0.25, so x is 80 and the opacity 191.
    const float f = static_cast<float>(elapsed) / static_cast<float>(duration);
    element->SetOpacity(static_cast<uint32_t>(255.0 - static_cast<double>(f) * 255.0));
    MoveTo(static_cast<int32_t>(static_cast<float>(to.x - from.x) * f + static_cast<float>(from.x)),
           static_cast<int32_t>(static_cast<float>(to.y - from.y) * f + static_cast<float>(from.y)));
}

void CFlyAction::Finish() { finished = true; }

void CFlyAction::MoveTo(int32_t px, int32_t py)
{
    // Position and anchor move together, so the two never disagree after a step.
    element->x = element->anchorX = px;
    element->y = element->anchorY = py;
}
