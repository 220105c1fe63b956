/*
 * Drives the static screen registry one frame at a time and compares the log of lifecycle calls
 * with the expected order. Tests add logging screens, ask for a push or a switch, run frames, then
 * read with Take what was logged since the last Take. A push changes the current screen at once,
 * while a switch takes hold in the next frame and its target is created and entered one frame
 * later. The registry is shared static state, so a test that starts over in its own body must call
 * DestroyAll and Reset first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "scene/ScreenHolder.h"
#include "scene/SceneFixture.h"

using ScreenFlow = SceneTest;

TEST_F(ScreenFlow, FirstFramePushesTheSplashAndRunsItsFirstUpdate)
{
    // Screen 3 is added first so that the log shows the first frame choosing id 0 and not the head
    // of the list.
    AddScreen(3);
    AddScreen(0);
    Frame();
    EXPECT_EQ(Take(), (Log{"Create 0", "Enter 0", "Update 0"}));
    EXPECT_EQ(ScreenRegistry::Current()->id, 0);
    EXPECT_EQ(ScreenRegistry::StackIds(), (std::vector<int32_t>{0}));
}

TEST_F(ScreenFlow, NoSplashEndsTheProgramAtTheFirstFrame)
{
    int deletions = 0;
    AddScreen(1, &deletions);
    Frame();
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(app_.quitRequests, 1);
    EXPECT_EQ(ScreenRegistry::Current(), nullptr);
    EXPECT_EQ(ScreenRegistry::FindById(1), nullptr);
}

TEST_F(ScreenFlow, SwitchTakesEffectAtTheNextFrameAndDrawsNothingThen)
{
    AddScreen(0);
    CLogScreen* scores = AddScreen(4);
    CProbe* probe = new CProbe(0, 0);
    scores->AddElement(probe);
    Frame();
    ScreenRegistry::SwitchTo(4);
    Take();

    Frame();  // the splash is left and popped, the score table pushed
    EXPECT_EQ(Take(), (Log{"Leave 0"}));
    EXPECT_EQ(ScreenRegistry::Current(), scores);
    EXPECT_EQ(probe->draws, 0);

    Frame();
    EXPECT_EQ(Take(), (Log{"Create 4", "Enter 4", "Update 4"}));
    EXPECT_EQ(probe->draws, 1);
    EXPECT_EQ(ScreenRegistry::StackIds(), (std::vector<int32_t>{4}));
}

TEST_F(ScreenFlow, ScreenEnteredTwiceIsCreatedOnce)
{
    AddScreen(0);
    AddScreen(3);
    Frame();
    ScreenRegistry::SwitchTo(3);
    Frame();
    Frame();
    ScreenRegistry::Push(0);  // the splash again on top, then closed without successor
    Frame();
    ScreenRegistry::SwitchTo(0);
    Frame();
    Frame();
    const Log log = Take();
    // Leaving a screen does not destroy it, so the second entry finds screen 0 already created:
    // two Enter lines stand against one Create.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Create 0"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Enter 0"), 2);
}

TEST_F(ScreenFlow, PushedScreenClosingWithoutSuccessorReturnsToTheOneBelow)
{
    AddScreen(0);
    AddScreen(5);
    Frame();
    ASSERT_TRUE(ScreenRegistry::Push(5));
    EXPECT_EQ(ScreenRegistry::Current()->id, 5);  // at once
    Frame();
    ScreenRegistry::SwitchTo(0);  // 0 means no successor
    // This frame logs Leave 5 and OnReturn 0 but runs no update; the next one adds the last Update
    // 0.
    Frame();
    Frame();
    EXPECT_EQ(Take(), (Log{"Create 0", "Enter 0", "Update 0",  //
                           "Create 5", "Enter 5", "Update 5",  //
                           "Leave 5", "OnReturn 0",            //
                           "Update 0"}));                      // still entered: no Enter
    EXPECT_EQ(ScreenRegistry::StackIds(), (std::vector<int32_t>{0}));
}

TEST_F(ScreenFlow, PushedScreenClosingWithSuccessorStacksItAboveTheLowerScreen)
{
    AddScreen(0);
    AddScreen(5);
    AddScreen(2);
    Frame();
    ScreenRegistry::Push(5);
    Frame();
    ScreenRegistry::SwitchTo(2);
    Frame();
    // Popping 5 and pushing 2 is one step, so 0 stays below and the log holds no OnReturn for it.
    EXPECT_EQ(ScreenRegistry::StackIds(), (std::vector<int32_t>{0, 2}));
    Frame();
    EXPECT_EQ(Take(), (Log{"Create 0", "Enter 0", "Update 0", "Create 5", "Enter 5", "Update 5",
                           "Leave 5", "Create 2", "Enter 2", "Update 2"}));
}

TEST_F(ScreenFlow, LeaveAllLeavesEveryEnteredScreenTopFirstAndOnlyOnce)
{
    AddScreen(0);
    AddScreen(5);
    AddScreen(2);
    Frame();
    ScreenRegistry::Push(5);
    Frame();
    ScreenRegistry::Push(2);  // current, but not yet entered
    Take();

    ScreenRegistry::LeaveAll();
    // The second call adds nothing because the first has marked the screens as left, although all
    // three ids remain on the stack.
    ScreenRegistry::LeaveAll();
    EXPECT_EQ(Take(), (Log{"Leave 5", "Leave 0"}));
    EXPECT_EQ(ScreenRegistry::StackIds(), (std::vector<int32_t>{0, 5, 2}));
}

TEST_F(ScreenFlow, TapsQueuedAfterTheLastDispatchOfALeftScreenAreNotReplayedOnItsReturn)
{
    // Successor 2 turns the stack {0, 1} into {0, 2}, and successor 0 turns it into {0}. Either
    // way screen 1 is left with two events queued too late for its last dispatch.
    for (const int32_t successor : {2, 0}) {  // to another screen; back to the one below
        ScreenRegistry::DestroyAll();
        ScreenRegistry::Reset();
        AddScreen(0);
        AddScreen(1)->AddElement(new CProbe(0, 7));
        AddScreen(2);
        Frame();
        ScreenRegistry::Push(1);
        Frame();
        ScreenRegistry::SwitchTo(successor);
        ScreenRegistry::QueueStylusDown(5, 5);  // still screen 1's until the next frame step
        ScreenRegistry::QueueStylusUp(5, 5);
        Frame();
        Frame();
        Take();

        ScreenRegistry::Push(1);
        Frame();
        // Screen 1 was created on its first showing, so only Enter and Update are due. A surviving
        // tap would add stylus lines and a hit on probe 7.
        EXPECT_EQ(Take(), (Log{"Enter 1", "Update 1"})) << "successor " << successor;
    }
}

TEST_F(ScreenFlow, PushOfAnUnknownIdChangesNothing)
{
    AddScreen(0);
    Frame();
    EXPECT_FALSE(ScreenRegistry::Push(42));
    EXPECT_EQ(ScreenRegistry::Current()->id, 0);
    EXPECT_EQ(ScreenRegistry::StackIds(), (std::vector<int32_t>{0}));
}

TEST_F(ScreenFlow, UnknownSuccessorFallsBackToTheScreenBelow)
{
    AddScreen(0);
    AddScreen(5);
    Frame();
    ScreenRegistry::Push(5);
    Frame();
    ScreenRegistry::SwitchTo(77);
    Frame();
    EXPECT_EQ(ScreenRegistry::Current()->id, 0);
    EXPECT_EQ(Take().back(), "OnReturn 0");
    EXPECT_EQ(app_.quitRequests, 0);
}

TEST_F(ScreenFlow, UnknownSuccessorOfTheLastScreenEndsTheProgramThroughDestroyAll)
{
    int deletions = 0;
    AddScreen(3, &deletions);  // never created: deleted without Destroy
    AddScreen(0, &deletions);
    Frame();
    ScreenRegistry::SwitchTo(77);
    Take();
    Frame();
    // Nothing lies below screen 0 to fall back to, so the same frame that leaves it also destroys
    // it and asks to quit.
    EXPECT_EQ(Take(), (Log{"Leave 0", "Destroy 0"}));
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(app_.quitRequests, 1);
    EXPECT_EQ(ScreenRegistry::Current(), nullptr);
    Frame();  // nothing left to run
    EXPECT_TRUE(Take().empty());
}

TEST_F(ScreenFlow, CreateAllCreatesInListOrderWithEachScreenCurrent)
{
    AddScreen(3);
    CLogScreen* splash = AddScreen(0);
    AddScreen(1);
    Frame();  // the splash exists already
    Take();
    class CSelfCheck : public CLogScreen {
    public:
        using CLogScreen::CLogScreen;
        void Create() override
        {
            // Checked before the base logs, while Create is still running. The flag starts false,
            // so the test also fails if Create is not called.
            seenSelf = ScreenRegistry::Current() == this;
            CLogScreen::Create();
        }
        bool seenSelf = false;
    };
    auto* check = new CSelfCheck(9, log_);
    ScreenRegistry::AddScreen(check);

    ScreenRegistry::CreateAll();
    // The first frame has created screen 0, so CreateAll skips it and takes the rest in the order
    // they were added.
    EXPECT_EQ(Take(), (Log{"Create 3", "Create 1", "Create 9"}));
    EXPECT_TRUE(check->seenSelf);
    // Each screen is current only during its own Create; afterwards the splash is current again.
    EXPECT_EQ(ScreenRegistry::Current(), splash);
}

TEST_F(ScreenFlow, HoldersAddInOrderAndRemoveTheirScreen)
{
    struct CSplash : CLogScreen {
        // A local class cannot have a static data member, so a static function holds the log that
        // both screens share.
        static Log& Shared()
        {
            static Log log;
            return log;
        }
        CSplash() : CLogScreen(0, Shared()) {}
    };
    struct CHelp : CLogScreen {
        CHelp() : CLogScreen(3, CSplash::Shared()) {}
    };
    {
        // Declared before splash, so screen 3 comes first in the list and both Create and Destroy
        // run 3 before 0.
        CScreenHolder<CHelp> help;
        CScreenHolder<CSplash> splash;
        EXPECT_EQ(ScreenRegistry::FindById(0), splash.Get());
        ScreenRegistry::CreateAll();
        EXPECT_EQ(CSplash::Shared(), (Log{"Create 3", "Create 0"}));
        ScreenRegistry::DestroyAll();
        EXPECT_EQ(CSplash::Shared(), (Log{"Create 3", "Create 0", "Destroy 3", "Destroy 0"}));
        EXPECT_EQ(ScreenRegistry::FindById(0), nullptr);
    }
}
