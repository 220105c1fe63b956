/*
 * Drives a two-state picture button through construction, drawing, taps, hit tests and its dumped
 * value. The source surfaces encode each pixel's own coordinates, so a pixel read back from the
 * target tells which half of the picture was copied. In the tap test the button sits on the
 * fixture's screen, whose handlers write to the same log as the button's callback, which makes
 * their order checkable. The callback is a plain function without captures, so it finds that log
 * through a file-level pointer that the fixture sets on construction and clears on destruction.
 */
#include <gtest/gtest.h>

#include "ui/ToggleImage.h"
#include "ui/UiFixtures.h"
#include "ui/WidgetFixture.h"

using uifix::At;
using uifix::Code;

namespace {
Log* callbackLog = nullptr;

void NoteFlip(CScreen* screen, CVisual* control)
{
    // The cast holds because the tests here hand this function to CToggleImage controls only. The
    // flip is already done when it runs, so the logged state is the new one.
    auto* toggle = static_cast<CToggleImage*>(control);
    callbackLog->push_back("callback on " + std::to_string(screen->id) + " checked " +
                           std::to_string(toggle->IsChecked()));
}

class ToggleImage : public WidgetTest {
protected:
    ToggleImage() { callbackLog = &log_; }
    ~ToggleImage() override { callbackLog = nullptr; }
};
}  // namespace

TEST_F(ToggleImage, ShowsHalfTheSurfaceAndTheRightHalfWhenChecked)
{
    // Columns 0 to 10 hold the unchecked picture, columns 11 to 21 the checked one.
    auto surface = uifix::Coded(22, 11);
    CToggleImage toggle(nullptr, 5, 3, 0, surface.get(), false, 0, nullptr);
    EXPECT_EQ(toggle.width, 11);
    EXPECT_EQ(toggle.height, 11);
    EXPECT_EQ(toggle.srcX, 0);
    EXPECT_TRUE(toggle.visible && toggle.enabled);
    EXPECT_FALSE(toggle.IsChecked());

    auto target = uifix::Filled(30, 20);
    toggle.Draw(target.get());
    EXPECT_EQ(At(*target, 5, 3), Code(0, 0));
    EXPECT_EQ(At(*target, 15, 13), Code(10, 10));
    // The picture ends at column 5 + 11 - 1 = 15. A sentinel in column 16 proves that the other
    // half is not drawn beside it.
    EXPECT_EQ(At(*target, 16, 3), uifix::kSentinel);

    toggle.SetChecked(true);
    EXPECT_EQ(toggle.srcX, 11);
    toggle.Draw(target.get());
    EXPECT_EQ(At(*target, 5, 3), Code(11, 0));
    EXPECT_EQ(At(*target, 15, 13), Code(21, 10));

    toggle.SetChecked(false);
    EXPECT_EQ(toggle.srcX, 0);
}

TEST_F(ToggleImage, AMaskedToggleIsHalfAsHighToo)
{
    auto surface = uifix::Coded(22, 22);
    // The width is halved for the two states and the height for the mask, so 22 x 22 also gives 11
    // x 11.
    CToggleImage toggle(nullptr, 0, 0, 0, surface.get(), true, 0, nullptr);
    EXPECT_EQ(toggle.width, 11);
    EXPECT_EQ(toggle.height, 11);
}

TEST_F(ToggleImage, ATapFlipsOnPenDownPlaysOnceAndCallsBackBeforeOnTap)
{
    CTestSounds sounds;
    ASSERT_TRUE(sounds.Ready());
    auto surface = uifix::Coded(22, 11);
    auto* toggle = new CToggleImage(NoteFlip, 100, 50, 0, surface.get(), false, 0, sounds.click);
    toggle->command = 7;
    screen_->AddElement(toggle);
    EXPECT_EQ(sounds.click->RefCount(), 2);  // ours and the toggle's

    // No pen-up is queued, so whatever happens now comes from the pen-down alone.
    screen_->QueueStylusDown(105, 55);
    screen_->DispatchInput();
    EXPECT_EQ(Take(), (Log{"Down 105,55", "callback on 1 checked 1", "Tap 7 at 105,55"}));
    EXPECT_TRUE(toggle->IsChecked());
    EXPECT_EQ(toggle->srcX, 11);
    EXPECT_EQ(CTestSounds::Playing(sounds.click), 1);

    screen_->QueueStylusUp(105, 55);  // the up changes nothing
    screen_->QueueStylusDown(110, 60);
    screen_->DispatchInput();
    EXPECT_EQ(Take(), (Log{"Up 105,55", "Down 110,60", "callback on 1 checked 0", "Tap 7 at 110,60"}));
    EXPECT_FALSE(toggle->IsChecked());
    // The first play is still running, so one more start per flip gives 2.
    EXPECT_EQ(CTestSounds::Playing(sounds.click), 2);

    screen_->RemoveElement(toggle);
    EXPECT_EQ(sounds.click->RefCount(), 1);
}

TEST_F(ToggleImage, SetCheckedIsSilent)
{
    CTestSounds sounds;
    ASSERT_TRUE(sounds.Ready());
    auto surface = uifix::Coded(22, 11);
    // Callback and sound are both supplied, so that their silence below means something.
    CToggleImage toggle(NoteFlip, 0, 0, 0, surface.get(), false, 0, sounds.click);
    toggle.SetChecked(true);
    EXPECT_TRUE(toggle.IsChecked());
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(CTestSounds::Playing(sounds.click), 0);
}

TEST_F(ToggleImage, HitAreaWithMarginAndFlags)
{
    struct Case {
        const char* name;
        int px, py, margin;
        bool visible, enabled, hit;
    };
    // Picture at (100, 50), 11 x 11.
    const Case cases[] = {
        {"top-left corner", 100, 50, 0, true, true, true},
        {"bottom-right corner", 110, 60, 0, true, true, true},
        {"right of the picture", 111, 55, 0, true, true, false},
        {"below the picture", 105, 61, 0, true, true, false},
        {"left of the picture", 99, 55, 0, true, true, false},
        {"in the margin", 113, 55, 3, true, true, true},
        {"past the margin", 114, 55, 3, true, true, false},
        {"hidden", 105, 55, 0, false, true, false},
        {"not enabled", 105, 55, 0, true, false, false},
    };
    auto surface = uifix::Coded(22, 11);
    for (const Case& c : cases) {
        // A new toggle for each case, since a hit flips it and the state would carry over.
        CToggleImage toggle(NoteFlip, 100, 50, 0, surface.get(), false, c.margin, nullptr);
        toggle.visible = c.visible;
        toggle.enabled = c.enabled;
        // HitTest itself performs the tap: a hit flips the toggle and runs the callback, so it has
        // to come before the two checks below. With a margin of 3 the last column that hits is 110
        // + 3 = 113.
        EXPECT_EQ(toggle.HitTest(c.px, c.py), c.hit) << c.name;
        EXPECT_EQ(toggle.IsChecked(), c.hit) << c.name;
        EXPECT_EQ(Take().size(), c.hit ? 1u : 0u) << c.name;
    }
}

TEST_F(ToggleImage, DumpsItsStateAsTheValue)
{
    auto surface = uifix::Coded(22, 11);
    CToggleImage toggle(nullptr, 0, 0, 0, surface.get(), false, 0, nullptr);
    EXPECT_EQ(toggle.DumpValue(), 0.0);
    toggle.SetChecked(true);
    EXPECT_EQ(toggle.DumpValue(), 1.0);
}
