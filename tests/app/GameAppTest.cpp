#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "scene/SceneFixture.h"

namespace {
class CKeyScreen : public CLogScreen {
public:
    using CLogScreen::CLogScreen;
    void OnKeyDown(uint32_t key, const KeyList& keys) override { keysSeen.push_back({key, keys.pressed}); }
    void OnKeyUp(uint32_t key, const KeyList&) override { keysSeen.push_back({key, 0xFFFFFFFFu}); }
    std::vector<std::pair<uint32_t, uint32_t>> keysSeen;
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
    EXPECT_EQ(Take(), (Log{"Update 0", "Down 3,4", "Tap 12 at 3,4", "Move 5,6", "Up 7,8"}));
}
