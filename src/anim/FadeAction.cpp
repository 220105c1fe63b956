/*
 * Sets an element's opacity by linear interpolation over the time since startTick. When a pass is
 * over, Step restarts the clock and counts the pass off; the last one goes through Finish, which
 * sets the exact end value.
 */
#include "anim/FadeAction.h"

#include <algorithm>
#include <cassert>

#include "scene/Screen.h"
#include "scene/ScreenRegistry.h"
#include "ui/Visual.h"

CFadeAction::CFadeAction(CVisual* element_, int from_, int to_, int duration_, int repeats_,
                         bool removeAtEnd_)
    : element(element_),
      duration(duration_),
      repeats(repeats_),
      remaining(repeats_ == 0 ? -1 : repeats_),
      from(from_),
      to(to_),
      removeAtEnd(removeAtEnd_)
{
    assert(element && "a fade needs an element");
    assert(duration > 0 && "a fade needs a duration");
    element->AddRef();
}

CFadeAction::~CFadeAction()
{
    // The action's own reference is released only after this, so the element is still alive while
    // the screen removes it.
    if (removeAtEnd) {
        if (CScreen* screen = ScreenRegistry::Current()) screen->RemoveElement(element);
    }
    element->Release(true);
}

void CFadeAction::StartAt(uint32_t now)
{
    CAction::StartAt(now);
    element->SetOpacity(static_cast<uint32_t>(std::clamp(from, 0, 255)));
}

void CFadeAction::Step(uint32_t now)
{
    const int32_t elapsed = static_cast<int32_t>(now - static_cast<uint32_t>(startTick));
    const float share = static_cast<float>(elapsed) / static_cast<float>(duration);
    // From 255 to 0 over 1000 ms, a step at 250 ms has share 0.25 and gives 191.25, set as 191.
    const float opacity = static_cast<float>(from) - share * static_cast<float>(from - to);
    // Clamping before the truncation keeps far overshoots inside the integer range.
    element->SetOpacity(static_cast<uint32_t>(std::clamp(opacity, 0.0f, 255.0f)));
    if (elapsed >= duration) {
        startTick = static_cast<int32_t>(now);
        // With repeats 0, remaining stays at -1 and never meets the 0 that ends the fade.
        if (repeats != 0) --remaining;
        if (remaining == 0) Finish();
    }
}

void CFadeAction::Finish()
{
    element->SetOpacity(static_cast<uint32_t>(std::clamp(to, 0, 255)));
    finished = true;
}
