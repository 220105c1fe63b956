/*
 * Follows pen and key input from the queue to the screen. Events are stamped when queued and wait
 * for DispatchInput, which hands a pen event to the listeners, then to the screen's own handler,
 * and for an unblocked down looks for an element to tap. Moves that follow one another shrink to
 * the newest, while downs and ups are all kept. Queueing may happen on another thread than
 * dispatching.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/presenter/KeyCode.h"
#include "scene/SceneFixture.h"
#include "ui/PenListener.h"

namespace {
class CPenLog : public CPenListener {
public:
    explicit CPenLog(Log& log) : log_(log) {}
    void OnPen(int type, int x, int y, uint32_t) override
    {
        log_.push_back("Pen " + std::to_string(type) + " " + std::to_string(x) + "," + std::to_string(y));
    }

private:
    Log& log_;
};
}  // namespace

using ScreenInput = SceneTest;

TEST_F(ScreenInput, ConsecutiveMovesCollapseIntoTheNewest)
{
    struct Case {
        const char* name;
        std::string events;  // d u m: down, up, move, at x = position in the string
        Log dispatched;
    };
    // As x is the position in the string, it tells which move was kept: in "dmmu" the moves are at
    // 1 and 2, and only 2 arrives. A down ends a run of moves, so "mmdmm" keeps one on each side.
    const Case cases[] = {
        {"two moves", "mm", {"Move 1,0"}},
        {"down move move up", "dmmu", {"Down 0,0", "Move 2,0", "Up 3,0"}},
        {"moves around a down", "mmdmm", {"Move 1,0", "Down 2,0", "Move 4,0"}},
        {"downs and ups never lost", "dudu", {"Down 0,0", "Up 1,0", "Down 2,0", "Up 3,0"}},
    };
    for (const Case& c : cases) {
        CLogScreen screen(1, log_);
        for (size_t i = 0; i < c.events.size(); ++i) {
            const int x = static_cast<int>(i);
            if (c.events[i] == 'd') screen.QueueStylusDown(x, 0);
            if (c.events[i] == 'u') screen.QueueStylusUp(x, 0);
            if (c.events[i] == 'm') screen.QueueStylusMove(x, 0);
        }
        screen.DispatchInput();
        EXPECT_EQ(Take(), c.dispatched) << c.name;
        EXPECT_EQ(screen.inputQueue.Count(), 0) << c.name;
    }
}

TEST_F(ScreenInput, QueuedEventsCarryTheTickOfQueueing)
{
    CLogScreen screen(1, log_);
    screen.QueueStylusDown(1, 2);
    Advance(7);
    screen.QueueStylusUp(1, 2);
    ASSERT_EQ(screen.inputQueue.Count(), 2);
    EXPECT_EQ(screen.inputQueue.At(0).tick, kStart);
    EXPECT_EQ(screen.inputQueue.At(1).tick, kStart + 7);
    EXPECT_EQ(screen.inputQueue.At(1).type, InputEvent::kUp);
}

TEST_F(ScreenInput, QueueGrowsPastItsFirstCapacity)
{
    CLogScreen screen(1, log_);
    for (int i = 0; i < 45; ++i) screen.QueueStylusDown(i, i);
    EXPECT_EQ(screen.inputQueue.Count(), 45);
    EXPECT_EQ(screen.inputQueue.At(44).x, 44);
}

TEST_F(ScreenInput, TapGoesToTheTopmostHitElementAndNoElementBelowIsAsked)
{
    Log asked;
    CLogScreen screen(1, log_);
    struct Add {
        int z, command;
        Rect area;
        bool visible, enabled;
    };
    // Asked from the highest z down: 1 at z 9 misses, as 50 lies outside its 10 x 10 area; 6 and 5
    // are passed over; 2 at z 5 hits and ends the search before 3 and 4.
    const Add adds[] = {
        {9, 1, {0, 0, 10, 10}, true, true},      // above, but elsewhere
        {5, 2, {0, 0, 100, 100}, true, true},    // the hit
        {5, 3, {0, 0, 100, 100}, true, true},    // same z, added later: below 2
        {1, 4, {0, 0, 100, 100}, true, true},    // below: never asked
        {7, 5, {0, 0, 100, 100}, false, true},   // invisible: skipped unasked
        {8, 6, {0, 0, 100, 100}, true, false},   // disabled: skipped unasked
    };
    for (const Add& a : adds) {
        auto* probe = new CProbe(a.z, a.command, a.area, nullptr, &asked);
        probe->visible = a.visible;
        probe->enabled = a.enabled;
        screen.AddElement(probe);
    }
    screen.QueueStylusDown(50, 50);
    screen.DispatchInput();
    EXPECT_EQ(Take(), (Log{"Down 50,50", "Tap 2 at 50,50"}));
    EXPECT_EQ(asked, (Log{"1", "2"}));
}

TEST_F(ScreenInput, PenListenersSeeEveryEventFirstEvenWhenInputIsBlocked)
{
    CLogScreen screen(1, log_);
    CPenLog pens(log_);
    screen.AddPenListener(&pens);
    // Covers the whole 320 x 240 area, so the down at (3, 4) would tap it if input were not
    // blocked.
    screen.AddElement(new CProbe(0, 8));
    screen.inputBlocked = true;
    screen.QueueStylusDown(3, 4);
    screen.QueueStylusMove(5, 6);
    screen.QueueStylusUp(7, 8);
    screen.DispatchInput();
    // Blocked: the down reaches the screen but is not hit-tested.
    EXPECT_EQ(Take(), (Log{"Pen 1 3,4", "Down 3,4", "Pen 3 5,6", "Move 5,6", "Pen 2 7,8", "Up 7,8"}));
}

TEST_F(ScreenInput, RegistryQueuesOnTheCurrentScreenOnly)
{
    ScreenRegistry::QueueStylusDown(1, 1);  // nobody current: dropped
    CLogScreen* splash = AddScreen(0);
    // Running a frame makes the added screen current. What that frame logs is thrown away below,
    // so that only the dispatch is compared.
    Frame();
    ScreenRegistry::QueueStylusDown(2, 3);
    EXPECT_EQ(splash->inputQueue.Count(), 1);
    Take();
    ScreenRegistry::DispatchInput();
    EXPECT_EQ(Take(), (Log{"Down 2,3"}));
}

TEST_F(ScreenInput, TapHandlerSeesThisFramesAnimationState)
{
    CLogScreen* splash = AddScreen(0);
    Frame();
    auto* action = new CProbeAction("a", log_);
    // One tick in the past, since an action starting at the present tick is not stepped yet.
    action->StartAt(Now() - 1);
    splash->AddAction(action);
    splash->AddElement(new CProbe(0, 3));
    splash->QueueStylusDown(1, 1);
    Take();
    Frame();
    EXPECT_EQ(Take(), (Log{"Update 0", "Step a " + std::to_string(Now()), "Down 1,1", "Tap 3 at 1,1"}));
}

TEST_F(ScreenInput, EventsQueuedFromAnotherThreadWhileDispatchingAreAllDelivered)
{
    class CCounter : public CLogScreen {
    public:
        using CLogScreen::CLogScreen;
        // Runs on the dispatching thread only, so the totals need no lock; the window thread does
        // no more than queue.
        void OnStylusDown(int x, int) override { sum += x; ++downs; }
        int64_t sum = 0;
        int downs = 0;
    };
    CCounter screen(1, log_);
    constexpr int kEvents = 500;
    std::atomic<bool> done{false};
    std::thread window([&] {
        for (int i = 1; i <= kEvents; ++i) screen.QueueStylusDown(i, 0);
        done = true;
    });
    while (!done) screen.DispatchInput();
    window.join();
    // Events queued after the loop's last pass are still waiting; once the thread is joined, one
    // more dispatch takes them all.
    screen.DispatchInput();
    EXPECT_EQ(screen.downs, kEvents);
    // The numbers 1 to 500 add up to 500 * 501 / 2 = 125250, so losing one event and delivering
    // another twice would show even though the count is right.
    EXPECT_EQ(screen.sum, int64_t{kEvents} * (kEvents + 1) / 2);
}

// Esc taps the first of the screen's escape commands that it shows, at the button's centre, and
// only once the screen dispatches its input; other keys and hidden buttons do nothing.
TEST_F(ScreenInput, EscTapsTheFirstShownEscapeButton)
{
    struct Case {
        bool backShown;
        uint32_t key;
        Log expected;
    };
    // Centres are halved as integers: Back gives (4 + 56) / 2 = 30 and (58 + 73) / 2 = 65, the
    // half dropped; the other button gives 28 and 47. With Back hidden, the next entry of
    // escapeCommands takes over.
    const Case cases[] = {
        {true, key::kEscape, {"Tap 404 at 30,65"}},
        {false, key::kEscape, {"Tap 401 at 28,47"}},
        {true, key::kReturn, {}},
    };
    for (const Case& c : cases) {
        CLogScreen screen(4, log_);
        screen.escapeCommands = {404, 401};
        auto* back = new CProbe(1, 404, Rect{4, 58, 56, 73});
        back->visible = c.backShown;
        screen.AddElement(back);
        screen.AddElement(new CProbe(1, 401, Rect{5, 36, 51, 59}));
        screen.AddElement(new CProbe(2, 401, Rect{0, 0, 0, 0}));  // same command, not shown
        // Index 2 is the element with z 2, as the list runs from low z to high.
        screen.elements.At(2)->enabled = false;
        screen.AppendInput(InputEvent::kCommandKey, static_cast<int32_t>(c.key), 0);
        EXPECT_TRUE(Take().empty());
        screen.DispatchInput();
        EXPECT_EQ(Take(), c.expected) << c.key << (c.backShown ? " with Back" : "");
    }
}

TEST_F(ScreenInput, AScreenWithoutEscapeButtonsIgnoresEsc)
{
    CLogScreen screen(1, log_);
    // The button is there and shown, but escapeCommands was left empty, so the key finds nothing
    // to tap.
    screen.AddElement(new CProbe(1, 401));
    screen.AppendInput(InputEvent::kCommandKey, static_cast<int32_t>(key::kEscape), 0);
    screen.DispatchInput();
    EXPECT_TRUE(Take().empty());
}
