/*
 * Drives CGameApp through its window hooks and frames and checks which screen hooks run, when and
 * in what order. Raw key hooks reach the current screen at once, while stylus events, command keys
 * and focus loss wait for the next OnFrame. The screens write to a shared log, which Take reads
 * and empties between steps. The last test uses real threads to hold a key hook open while the
 * screens are destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/GameApp.h"
#include "scene/SceneFixture.h"

namespace {
// Keeps two records: raw key presses and releases go to keysSeen, while command keys and focus
// loss go to the log shared with the base class, where their order among the taps can be seen.
class CKeyScreen : public CLogScreen {
public:
    CKeyScreen(int32_t id_, Log& log) : CLogScreen(id_, log), events_(log) {}
    void OnKeyDown(uint32_t key, const KeyList& keys) override { keysSeen.push_back({key, keys.pressed}); }
    // The all-ones value marks a release, so it can be told from a press, which stores the pressed
    // mask.
    void OnKeyUp(uint32_t key, const KeyList&) override { keysSeen.push_back({key, 0xFFFFFFFFu}); }
    void OnCommandKey(uint32_t key) override { events_.push_back("Key " + std::to_string(key)); }
    void OnFocusLost() override { events_.push_back("FocusLost"); }
    std::vector<std::pair<uint32_t, uint32_t>> keysSeen;

private:
    Log& events_;
};

// Its key hook stays inside until released, as a slow hook would while the program ends.
class CSlowKeyScreen : public CLogScreen {
public:
    CSlowKeyScreen(Log& log, std::promise<void>& inside, std::shared_future<void> release,
                   std::atomic<int>& deletions)
        : CLogScreen(0, log), inside_(inside), release_(std::move(release)), deletions_(deletions)
    {
    }
    ~CSlowKeyScreen() override { ++deletions_; }
    void OnKeyDown(uint32_t, const KeyList&) override
    {
        // A promise can be set only once, so this hook may run just once per screen.
        inside_.set_value();
        release_.wait();
    }

private:
    std::promise<void>& inside_;
    std::shared_future<void> release_;
    // Owned by the test, since it is read after the screen is gone.
    std::atomic<int>& deletions_;
};
}  // namespace

using GameApp = SceneTest;

TEST_F(GameApp, FrameIsTheFrameStepAndHooksReachTheCurrentScreen)
{
    CGameApp app(GameConfig());
    auto* splash = new CKeyScreen(0, log_);
    ScreenRegistry::AddScreen(splash);
    splash->AddElement(new CProbe(0, 12));

    app.OnStylusDown(1, 2);  // nobody current yet: dropped
    EXPECT_EQ(app.OnFrame(*app_.BackBuffer()), 0);
    EXPECT_EQ(Take(), (Log{"Create 0", "Enter 0", "Update 0"}));

    app.OnStylusDown(3, 4);
    app.OnStylusMove(5, 6);
    app.OnStylusUp(7, 8);
    app.OnKeyDown(13, KeyList{5});
    app.OnKeyUp(13, KeyList{});
    EXPECT_EQ(splash->keysSeen, (std::vector<std::pair<uint32_t, uint32_t>>{{13, 5}, {13, 0xFFFFFFFFu}}));
    EXPECT_TRUE(Take().empty());  // input waits for the frame
    app.OnFrame(*app_.BackBuffer());
    // The frame updates the screen first and then hands over the queued input in order of arrival.
    // Key 13 shows up here as a command key although its raw hook has already run.
    EXPECT_EQ(Take(), (Log{"Update 0", "Down 3,4", "Tap 12 at 3,4", "Move 5,6", "Up 7,8", "Key 13"}));
}

// Shortcut keys and the focus loss are handled by the screen at its frame, in order with the taps.
TEST_F(GameApp, ShortcutsAndFocusLossWaitForTheFrameInOrderWithTaps)
{
    CGameApp app(GameConfig());
    auto* splash = new CKeyScreen(0, log_);
    ScreenRegistry::AddScreen(splash);
    splash->AddElement(new CProbe(0, 12));
    app.OnFrame(*app_.BackBuffer());
    // Drops the entries of the screen's creation, so that later logs hold only what the input
    // caused.
    Take();

    app.OnKeyDown(27, KeyList{});
    app.OnStylusDown(3, 4);
    app.OnFocusLost();
    app.OnKeyDown(112, KeyList{});
    EXPECT_TRUE(Take().empty());
    app.OnFrame(*app_.BackBuffer());
    EXPECT_EQ(Take(), (Log{"Update 0", "Key 27", "Down 3,4", "Tap 12 at 3,4", "FocusLost", "Key 112"}));

    app.UseAutoPause(false);
    app.OnFocusLost();
    app.OnFrame(*app_.BackBuffer());
    EXPECT_EQ(Take(), (Log{"Update 0"})) << "without auto-pause the screen never hears of it";
}

TEST_F(GameApp, AKeyHookInProgressKeepsItsScreenFromBeingDeleted)
{
    CGameApp app(GameConfig());
    std::promise<void> inside, release;
    std::atomic<int> deletions{0};
    ScreenRegistry::AddScreen(new CSlowKeyScreen(log_, inside, release.get_future().share(), deletions));
    app.OnFrame(*app_.BackBuffer());

    std::thread window([&] { app.OnKeyDown('A', KeyList{}); });
    // The hook must be running before DestroyAll starts; otherwise the screen could be deleted
    // before the key reached it.
    inside.get_future().wait();
    std::thread frame([] { ScreenRegistry::DestroyAll(); });
    // Gives DestroyAll time to reach the deletion; read at once, the count could be 0 merely
    // because the thread had not started.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(deletions.load(), 0) << "the screen was deleted under a running key hook";
    // Must come before the joins: the window thread waits for it inside the hook, and the frame
    // thread waits for that hook to finish.
    release.set_value();
    window.join();
    frame.join();
    EXPECT_EQ(deletions.load(), 1);
}
