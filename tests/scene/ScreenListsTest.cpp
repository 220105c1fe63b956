/*
 * Pins down how a screen keeps its elements and actions: in which order they stand, who releases
 * them, and what a walk over the actions does while the list changes. Elements stand from low to
 * high z, and each list holds its own reference, so an object goes when its last holder lets go.
 * StepActions steps the actions that are due, then finishes, removes and releases those that are
 * done. Start ticks are compared by signed difference, so the clock may wrap.
 */
#include <gtest/gtest.h>

#include "anim/FadeAction.h"
#include "scene/SceneFixture.h"

using ScreenLists = SceneTest;

namespace {
Log Commands(CScreen& screen)
{
    Log out;
    for (CVisual* element : screen.elements) out.push_back(std::to_string(element->command));
    return out;
}
}  // namespace

TEST_F(ScreenLists, EqualZPutsTheNewcomerFirst)
{
    CLogScreen screen(1, log_);
    // P, Q, R, S with z 5, 1, 5, 3 (commands 1 to 4).
    const int zs[] = {5, 1, 5, 3};
    // The list grows as P; Q P; Q R P; Q S R P: a newcomer goes in front of the first element
    // whose z is not lower.
    for (int i = 0; i < 4; ++i) screen.AddElement(new CProbe(zs[i], i + 1));
    EXPECT_EQ(Commands(screen), (Log{"2", "4", "3", "1"}));  // Q, S, R, P
}

TEST_F(ScreenLists, DrawingSkipsInvisibleElementsButKeepsTheirPlace)
{
    CLogScreen screen(1, log_);
    auto* shown = new CProbe(1, 1);
    auto* hidden = new CProbe(2, 2);
    hidden->visible = false;
    screen.AddElement(shown);
    screen.AddElement(hidden);
    screen.DrawElements(app_.BackBuffer());
    EXPECT_EQ(shown->draws, 1);
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_EQ(Commands(screen), (Log{"1", "2"}));
}

TEST_F(ScreenLists, ListsHoldOneReferenceEachAndReleaseItOnce)
{
    int deletions = 0;
    auto* screen = new CLogScreen(1, log_);
    auto* kept = new CProbe(0, 1, {0, 0, 1, 1}, &deletions);
    auto* removed = new CProbe(0, 2, {0, 0, 1, 1}, &deletions);
    auto* stranger = new CProbe(0, 3, {0, 0, 1, 1}, &deletions);
    // A new object starts without references, so this makes the test itself the holder.
    stranger->AddRef();
    screen->AddElement(kept);
    screen->AddElement(removed);
    EXPECT_EQ(kept->RefCount(), 1);

    screen->RemoveElement(removed);
    EXPECT_EQ(deletions, 1);
    screen->RemoveElement(stranger);  // not in the list: nothing released
    EXPECT_EQ(stranger->RefCount(), 1);

    int actionDeletions = 0;
    screen->AddAction(new CProbeAction("a", log_, -1, &actionDeletions));
    auto* gone = new CProbeAction("b", log_, -1, &actionDeletions);
    screen->AddAction(gone);
    // Removing drops the reference without calling Finish; the log at the end holds only "Finish
    // a", from the screen's destruction.
    screen->RemoveAction(gone);
    EXPECT_EQ(actionDeletions, 1);

    delete screen;  // releases the element left, finishes and releases the action left
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(actionDeletions, 2);
    EXPECT_EQ(Take(), (Log{"Finish a"}));
    stranger->Release(true);
    EXPECT_EQ(deletions, 3);
}

TEST_F(ScreenLists, ElementRemovedWhileAnActionHoldsItLivesOnUntilTheActionGoes)
{
    int deletions = 0;
    CLogScreen screen(1, log_);
    auto* probe = new CProbe(0, 1, {0, 0, 1, 1}, &deletions);
    screen.AddElement(probe);
    // The fade takes a reference of its own on the element, which keeps it alive after the list
    // has let go.
    auto* fade = new CFadeAction(probe, 0, 255, 100, 1, false);
    screen.AddAction(fade);
    screen.RemoveElement(probe);
    EXPECT_EQ(deletions, 0);
    screen.RemoveAction(fade);
    EXPECT_EQ(deletions, 1);
}

TEST_F(ScreenLists, DestroyingAScreenWithAFadeThatRemovesItsElementReleasesEachOnce)
{
    int deletions = 0;
    auto* screen = AddScreen(0);
    Frame();  // current, so the fade's removal reaches it
    auto* probe = new CProbe(0, 1, {0, 0, 1, 1}, &deletions);
    screen->AddElement(probe);
    // Destruction finishes the fade, which asks for the removal of an element that the same
    // destruction releases; the list's reference must be dropped only once.
    screen->AddAction(new CFadeAction(probe, 0, 255, 100, 1, true));
    ScreenRegistry::DestroyAll();
    EXPECT_EQ(deletions, 1);
}

TEST_F(ScreenLists, FadeWithRemoveAtEndTakesItsElementOffTheCurrentScreen)
{
    int deletions = 0;
    auto* screen = AddScreen(0);
    Frame();
    auto* probe = new CProbe(0, 1, {0, 0, 1, 1}, &deletions);
    screen->AddElement(probe);
    auto* fade = new CFadeAction(probe, 255, 0, 100, 1, true);
    fade->Start();
    screen->AddAction(fade);
    // The fade lasts 100 ms, so at 150 the next step is its last; list and fade then both give up
    // the element.
    Advance(150);
    screen->StepActions(false);  // finishes, leaves the list and is destroyed
    EXPECT_EQ(screen->actions.Count(), 0);
    EXPECT_EQ(screen->elements.Count(), 0);
    EXPECT_EQ(deletions, 1);
}

TEST_F(ScreenLists, StepActionsStepsStartedActionsStrictlyAfterTheirStartTick)
{
    CLogScreen screen(1, log_);
    auto* now = new CProbeAction("now", log_);
    auto* earlier = new CProbeAction("earlier", log_);
    auto* unstarted = new CProbeAction("unstarted", log_);
    // Starts at the current tick, a difference of 0, and so has to wait; Now() - 1 gives a
    // difference of 1 and is stepped.
    now->StartAt(Now());
    earlier->StartAt(Now() - 1);
    for (CAction* a : {static_cast<CAction*>(now), static_cast<CAction*>(earlier),
                       static_cast<CAction*>(unstarted)})
        screen.AddAction(a);
    screen.StepActions(false);
    EXPECT_EQ(Take(), (Log{"Step earlier " + std::to_string(Now())}));
    EXPECT_EQ(screen.actions.Count(), 3);  // the unstarted one is not removed either
}

TEST_F(ScreenLists, StartTickComparisonIsSignedAcrossTheWrap)
{
    platform::CVirtualClock wrapped(0x00000005u);
    platform::SetClock(&wrapped);
    CLogScreen screen(1, log_);
    auto* action = new CProbeAction("a", log_);
    // In 32 bits, 5 - 0xFFFFFFF0 is 21, which is positive, so the action is due; comparing the
    // ticks directly would put the start far in the future.
    action->StartAt(0xFFFFFFF0u);  // before the wrap: earlier than now
    screen.AddAction(action);
    screen.StepActions(false);
    EXPECT_EQ(Take(), (Log{"Step a 5"}));
    // Puts the fixture's clock back while the local one still exists; the screen is destroyed only
    // after this line.
    platform::SetClock(&clock_);
}

TEST_F(ScreenLists, AnActionStartedAtTheLastTickBeforeTheWrapIsStarted)
{
    platform::CVirtualClock wrapped(0x00000005u);
    platform::SetClock(&wrapped);
    CLogScreen screen(1, log_);
    auto* action = new CProbeAction("a", log_);
    // Whether an action has started must therefore be kept apart from its tick. Here 5 -
    // 0xFFFFFFFF is 6, so it is due as well.
    action->StartAt(0xFFFFFFFFu);  // the same bits as "never started" once held as -1
    screen.AddAction(action);
    EXPECT_TRUE(action->Started());
    screen.StepActions(false);
    screen.PauseActions();
    EXPECT_EQ(Take(), (Log{"Step a 5", "Pause a"}));
    platform::SetClock(&clock_);
}

TEST_F(ScreenLists, ActionFinishedInItsStepIsFinishedRemovedAndReleasedInTheSameWalk)
{
    int deletions = 0;
    CLogScreen screen(1, log_);
    // Finishes in its first step. The walk then calls Finish, drops the list's reference and goes
    // on without skipping the next action.
    auto* once = new CProbeAction("once", log_, 1, &deletions);
    auto* after = new CProbeAction("after", log_);
    once->StartAt(Now() - 1);
    after->StartAt(Now() - 1);
    screen.AddAction(once);
    screen.AddAction(after);
    const std::string t = std::to_string(Now());
    screen.StepActions(false);
    EXPECT_EQ(Take(), (Log{"Step once " + t, "Finish once", "Step after " + t}));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(screen.actions.Count(), 1);
}

TEST_F(ScreenLists, ActionAddedDuringTheWalkIsReachedInIt)
{
    CLogScreen screen(1, log_);
    auto* parent = new CProbeAction("parent", log_, 1);
    parent->StartAt(Now() - 1);
    parent->onStep = [&] {
        auto* child = new CProbeAction("child", log_);
        child->StartAt(Now() - 1);
        // Appended behind the parent while the walk stands on it; the parent's own removal
        // afterwards must not make the walk miss the child.
        screen.AddAction(child);
    };
    screen.AddAction(parent);
    const std::string t = std::to_string(Now());
    screen.StepActions(false);
    EXPECT_EQ(Take(), (Log{"Step parent " + t, "Finish parent", "Step child " + t}));
}

TEST_F(ScreenLists, ActionRemovingItselfDuringItsStepIsReleasedOnce)
{
    int deletions = 0;
    CLogScreen screen(1, log_);
    auto* self = new CProbeAction("self", log_, -1, &deletions);
    auto* next = new CProbeAction("next", log_);
    self->StartAt(Now() - 1);
    next->StartAt(Now() - 1);
    // This takes the list's reference away in the middle of Step, so the walk needs one of its own
    // until Step returns. No "Finish self" is logged, since removal does not finish an action.
    self->onStep = [&] { screen.RemoveAction(self); };
    screen.AddAction(self);
    screen.AddAction(next);
    const std::string t = std::to_string(Now());
    screen.StepActions(false);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(Take(), (Log{"Step self " + t, "Step next " + t}));
}

TEST_F(ScreenLists, PauseAndResumeReachStartedUnfinishedActionsOnly)
{
    CLogScreen screen(1, log_);
    auto* running = new CProbeAction("running", log_);
    auto* unstarted = new CProbeAction("unstarted", log_);
    auto* done = new CProbeAction("done", log_);
    running->Start();
    done->Start();
    // Set directly, because Finish() would put an entry of its own in the log.
    done->finished = true;
    screen.AddAction(running);
    screen.AddAction(unstarted);
    screen.AddAction(done);
    screen.PauseActions();
    screen.ResumeActions();
    EXPECT_EQ(Take(), (Log{"Pause running", "Resume running"}));
    EXPECT_FALSE(unstarted->Started());
}

TEST_F(ScreenLists, RunFrameUpdatesStepsDispatchesAndDrawsUnlessClosing)
{
    CLogScreen screen(1, log_);
    auto* probe = new CProbe(0, 4);
    screen.AddElement(probe);
    screen.QueueStylusDown(1, 1);
    screen.RunFrame(app_.BackBuffer());
    EXPECT_EQ(Take(), (Log{"Update 1", "Down 1,1", "Tap 4 at 1,1"}));
    EXPECT_EQ(probe->draws, 1);
    // From here a frame does nothing: no input is queued, so the missing Update and the unchanged
    // draw count are what show it.
    screen.closeRequested = true;
    screen.RunFrame(app_.BackBuffer());
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(probe->draws, 1);
}
