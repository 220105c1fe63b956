/*
 * Keeps a list of flights that run as separate actions of the screen, and looks at their finished
 * flags in its own Step. Launch adds to the list; Collect takes a flight out and pays its number,
 * for Step and LandAll alike. Discard and the destructor empty the list without paying.
 */
#include "anim/ScoreFlightAction.h"

#include <cassert>

#include "platform/clock/Clock.h"
#include "scene/Screen.h"
#include "ui/NumberImage.h"
#include "ui/NumberLabel.h"

CScoreFlightAction::CScoreFlightAction(CScreen* screen_, CNumberLabel* scoreLabel_)
    : scoreLabel(scoreLabel_), screen(screen_)
{
    assert(screen && scoreLabel && "a score flight needs a screen and a score label");
    scoreLabel->AddRef();
}

CScoreFlightAction::~CScoreFlightAction()
{
    while (flights.Count() > 0) {
        CFlyAction* flight = flights.At(0);
        flights.RemoveFirst();
        flight->Release(true);
    }
    scoreLabel->Release(true);
}

void CScoreFlightAction::Launch(CNumberImage* element, CFlyAction::Point from,
                                std::optional<CFlyAction::Point> to, int duration)
{
    // The label's rectangle is read at launch, so a label that moves later does not bend a flight
    // already under way.
    if (!to) {
        Rect rect;
        scoreLabel->GetRect(rect);
        to = CFlyAction::Point{rect.left, rect.top};
    }
    auto* flight = new CFlyAction(screen, element, from, *to, duration);
    // This reference belongs to the list. It keeps a finished flight, and through it the number
    // image, readable until Collect.
    flight->AddRef();
    flights.Append(flight);
    screen->AddAction(flight);
    flight->StartAt(platform::TickCount());
}

void CScoreFlightAction::Step(uint32_t /*now*/)
{
    if (paused) return;
    int32_t index = 0;
    while (index < flights.Count()) {
        // The index stays put after a collection because the list is one shorter and the slot may
        // now hold a flight not yet looked at.
        if (flights.At(index)->finished) Collect(index);
        else ++index;
    }
}

void CScoreFlightAction::Finish()
{
    finished = true;
    LandAll();
}

void CScoreFlightAction::LandAll()
{
    while (flights.Count() > 0) {
        CFlyAction* flight = flights.At(0);
        if (!flight->finished) flight->Finish();
        Collect(0);
    }
}

void CScoreFlightAction::Discard()
{
    while (flights.Count() > 0) {
        CFlyAction* flight = flights.At(0);
        flights.RemoveFirst();
        flight->Finish();
        screen->RemoveAction(flight);
        flight->Release(true);  // the last reference: its element leaves the screen with it
    }
}

void CScoreFlightAction::Pause(uint32_t now)
{
    CPausableAction::Pause(now);
    for (CFlyAction* flight : flights) flight->Pause(now);
}

void CScoreFlightAction::Resume(uint32_t now)
{
    CPausableAction::Resume(now);
    for (CFlyAction* flight : flights) flight->Resume(now);
}

void CScoreFlightAction::Collect(int32_t index)
{
    CFlyAction* flight = flights.At(index);
    flights.RemoveAt(index);
    // Launch accepts only number images, which is what makes this cast valid. The value must be
    // read before the Release below, which may destroy the flight and with it the last reference
    // to the image.
    const int32_t points = static_cast<CNumberImage*>(flight->element)->GetValue();
    flight->Release(true);
    // The flight has left the list by now, so the callback never finds the flight it is being paid
    // for.
    if (onLanded) onLanded(points);
    else scoreLabel->SetValue(scoreLabel->GetValue() + points);
}
