#pragma once
// CScoreFlightAction: carries the game's bonus numbers into its score label. Each Launch starts a
// CFlyAction of a number image towards the label; the number is paid only when the action
// collects the finished flight on a later step, so a bonus reaches the score after its flight,
// never before. Paying adds it to the label, or hands it to `onLanded` when that is set (the
// game adds it as any other score, best score included). Never finishes by itself: it lives as
// long as its screen.
//
// Holds one reference to each flight and one to the score label. Pausing it pauses the flights
// it holds. Frame thread only.
#include <functional>
#include <optional>

#include "anim/FlyAction.h"
#include "anim/PausableAction.h"
#include "core/PtrVector.h"

class CNumberImage;
class CNumberLabel;
class CScreen;

class CScoreFlightAction : public CPausableAction {
public:
    CScoreFlightAction(CScreen* screen, CNumberLabel* scoreLabel);
    ~CScoreFlightAction() override;

    // `to` defaults to the score label's top-left corner.
    void Launch(CNumberImage* element, CFlyAction::Point from, std::optional<CFlyAction::Point> to,
                int duration);

    void Step(uint32_t now) override;
    // Every flight still under way pays its number at once.
    void Finish() override;
    // The same, while this action lives on (the game is over and its score is about to be
    // recorded).
    void LandAll();
    // Every flight still under way is taken off the screen unpaid (the game it belonged to is
    // over).
    void Discard();
    void Pause(uint32_t now) override;
    void Resume(uint32_t now) override;

    CNumberLabel* scoreLabel;
    CScreen* screen;
    PtrVector<CFlyAction*> flights;
    std::function<void(int32_t points)> onLanded;

private:
    void Collect(int32_t index);
};
