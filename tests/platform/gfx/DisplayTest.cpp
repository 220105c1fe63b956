/*
 * Opens a CDisplay on a headless presenter, flips it and compares the back buffer with the frame
 * the presenter received. A second presenter that refuses to open covers the failure path, where
 * the display must stay closed and present nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/Display.h"
#include "platform/presenter/HeadlessPresenter.h"

namespace {
class CRefusingPresenter : public CHeadlessPresenter {
public:
    // The value is negative as an int32_t, and OpenDisplay must return it unchanged.
    int32_t Open() override { return static_cast<int32_t>(0xC8660140u); }
};
}  // namespace

TEST(Display, OnlyTheLandscapeModeIsOffered)
{
    CDisplay display;
    EXPECT_EQ(display.SetDisplayMode(2), 0);
    for (uint32_t mode : {0u, 1u, 3u, 0x1000u}) EXPECT_LT(display.SetDisplayMode(mode), 0) << mode;
}

TEST(Display, BackBufferIsTheLogicalScreenAndKeepsItsContentAcrossFlips)
{
    CDisplay display;
    CHeadlessPresenter presenter;
    CSurface& bb = display.BackBuffer();
    EXPECT_EQ(bb.GetWidth(), 320);
    EXPECT_EQ(bb.GetHeight(), 240);
    // Written before opening, so that the clear has something to erase.
    bb.Pixels()[5] = 0x123456;
    ASSERT_EQ(display.OpenDisplay(presenter, 0x1000), 0);
    EXPECT_EQ(bb.Pixels()[5], 0u) << "opening clears to black";

    // The bottom right pixel, 239 * 320 + 319 = 76799, is the last of the frame, so a flip that
    // stops short would miss it.
    bb.Pixels()[239 * bb.Pitch() + 319] = 0xABCDEF;
    EXPECT_EQ(display.Flip(), 0);
    EXPECT_EQ(presenter.LastFrame()[239 * 320 + 319], 0xABCDEFu);
    EXPECT_EQ(bb.Pixels()[239 * bb.Pitch() + 319], 0xABCDEFu);
    EXPECT_EQ(&display.BackBuffer(), &bb) << "the same surface for the whole run";
}

TEST(Display, RefusedPresenterLeavesTheDisplayClosed)
{
    CDisplay display;
    CRefusingPresenter presenter;
    EXPECT_EQ(display.OpenDisplay(presenter, 0), static_cast<int32_t>(0xC8660140u));
    EXPECT_FALSE(display.IsOpen());
    EXPECT_LT(display.Flip(), 0);
    EXPECT_EQ(presenter.PresentedFrames(), 0);
    int x = 10, y = 20;
    display.DeviceToLogical(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}
