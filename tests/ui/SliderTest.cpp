/*
 * Checks the slider's geometry, its pen handling, its value callback and its drawing. The fixture
 * owns a slider and its knob, and a callback records each reported value through a file-level
 * pointer. Most tests call OnPen directly, with 1 for down, 3 for move and 2 for up; one sends
 * stylus events through the screen's listeners instead. The value is the knob's position along its
 * travel, the track width less the knob width: 48 - 7 = 41 pixels.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/Slider.h"
#include "ui/UiFixtures.h"
#include "ui/WidgetFixture.h"

using uifix::At;
using uifix::Code;

namespace {
// Points at the running fixture's values_. The callback gets no user data, so it finds the list
// through this pointer and may run only while a fixture exists.
std::vector<double>* seen = nullptr;

void NoteValue(CScreen*, CVisual* control) { seen->push_back(static_cast<CSlider*>(control)->value); }

// Track 48 wide at x 120, knob 7 x 10, centred on y 100 (so y 95 .. 104).
class Slider : public WidgetTest {
protected:
    Slider() : knob_(uifix::Coded(7, 10)), slider_(120, 100, 0, knob_.get(), 48, 4, true, true)
    {
        seen = &values_;
        slider_.SetCallback(NoteValue);
    }
    ~Slider() override { seen = nullptr; }

    // Declared before slider_, which is constructed with this surface's pointer; members are built
    // in declaration order and destroyed in reverse.
    std::unique_ptr<CSurface> knob_;
    CSlider slider_;
    std::vector<double> values_;
};
}  // namespace

TEST_F(Slider, GeometryCentresOnTheGivenY)
{
    EXPECT_EQ(slider_.value, 0.5);
    EXPECT_EQ(slider_.height, 10);  // the knob is taller than the 4 asked for
    EXPECT_EQ(slider_.y, 95);
    EXPECT_EQ(slider_.anchorY, 100);
    Rect r;
    slider_.GetRect(r);
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.right, 168);
    EXPECT_EQ(r.bottom, 105);
    EXPECT_FALSE(slider_.HitTest(130, 100));  // never the tapped element

    CSlider tall(0, 100, 0, knob_.get(), 48, 21, true, true);
    EXPECT_EQ(tall.height, 21);
    // The top is the centre less half the height in whole pixels: 100 - 21 / 2 = 90.
    EXPECT_EQ(tall.y, 90);

    slider_.SetPosition(0, 0);  // stays put
    EXPECT_EQ(slider_.x, 120);
    EXPECT_EQ(slider_.y, 95);
}

TEST_F(Slider, PenDownSetsTheValueFromTheKnobCentre)
{
    struct Case {
        int px;
        double value;
    };
    // The pen marks the knob's centre, so half the knob (7 / 2 = 3) is taken off before dividing
    // by the travel: (143 - 3 - 120) / 41 = 20 / 41.
    const Case cases[] = {
        {123, 0.0},            // (123 - 3 - 120) / 41
        {120, 0.0},            // below zero clamps
        {164, 1.0},            // (164 - 3 - 120) / 41
        {167, 1.0},            // above one clamps
        {143, 20.0 / 41.0},
        {124, 1.0 / 41.0},
    };
    for (const Case& c : cases) {
        // Needed because the up that ended the previous case reported a value as well.
        values_.clear();
        slider_.OnPen(1, c.px, 100, 0);
        EXPECT_DOUBLE_EQ(slider_.value, c.value) << c.px;
        EXPECT_TRUE(slider_.dragging) << c.px;
        EXPECT_EQ(values_, std::vector<double>{slider_.value}) << c.px;
        slider_.OnPen(2, c.px, 100, 0);
        EXPECT_FALSE(slider_.dragging);
    }
}

TEST_F(Slider, PenDownOutsideIsIgnored)
{
    struct Case {
        const char* name;
        int px, py;
        bool visible, enabled;
    };
    const Case cases[] = {
        {"left of the track", 119, 100, true, true},
        {"right of the track", 168, 100, true, true},
        {"above", 140, 94, true, true},
        {"below", 140, 105, true, true},
        {"hidden", 140, 100, false, true},
        {"not enabled", 140, 100, true, false},
    };
    // Track and knob span x 120 to 167 and y 95 to 104, so the first four cases are one pixel
    // outside. A refused down starts no drag, which is why the later move and up are ignored.
    for (const Case& c : cases) {
        slider_.visible = c.visible;
        slider_.enabled = c.enabled;
        slider_.OnPen(1, c.px, c.py, 0);
        // Moves across the track after a down elsewhere change nothing either.
        slider_.OnPen(3, 143, 100, 0);
        slider_.OnPen(2, 143, 100, 0);
        EXPECT_EQ(slider_.value, 0.5) << c.name;
        EXPECT_FALSE(slider_.dragging) << c.name;
        EXPECT_TRUE(values_.empty()) << c.name;
    }
}

TEST_F(Slider, ADragFollowsThePenFarOutsideClampedAndEndsWithTheUp)
{
    slider_.OnPen(1, 143, 100, 0);
    slider_.OnPen(3, -50, 300, 0);
    slider_.OnPen(3, 500, -20, 0);
    slider_.OnPen(3, 124, 0, 0);
    slider_.OnPen(2, 9999, 9999, 0);
    // The pen's y plays no part during a drag. The up repeats the last value instead of using its
    // own position, which would have clamped to 1.0.
    EXPECT_EQ(values_, (std::vector<double>{20.0 / 41.0, 0.0, 1.0, 1.0 / 41.0, 1.0 / 41.0}));
    EXPECT_FALSE(slider_.dragging);

    slider_.OnPen(3, 143, 100, 0);  // no drag any more
    slider_.OnPen(2, 143, 100, 0);
    EXPECT_EQ(values_.size(), 5u);
    EXPECT_DOUBLE_EQ(slider_.value, 1.0 / 41.0);
}

TEST_F(Slider, PenEventsArriveThroughTheScreensListeners)
{
    screen_->AddElement(&slider_);
    slider_.AddRef();  // the fixture owns it; the screen's release must not delete it
    screen_->AddPenListener(&slider_);
    screen_->QueueStylusDown(164, 100);
    screen_->QueueStylusUp(164, 100);
    screen_->DispatchInput();
    EXPECT_EQ(slider_.value, 1.0);
    EXPECT_EQ(Take(), (Log{"Down 164,100", "Up 164,100"}));  // no tap reached the screen
    // Takes the slider off while it still exists: it is a member of this fixture and is destroyed
    // before the base fixture.
    screen_->RemoveElement(&slider_);
}

TEST_F(Slider, SetValueStoresUnclampedAndCallsBack)
{
    // The clamp to 0 .. 1 belongs to pen input; a value set from code is kept as given.
    slider_.SetValue(1.5);
    EXPECT_EQ(slider_.value, 1.5);
    EXPECT_EQ(values_, std::vector<double>{1.5});
    EXPECT_EQ(slider_.DumpValue(), 1.5);
}

TEST_F(Slider, DrawsTheWholeKnobAtItsValue)
{
    struct Case {
        double value;
        int left;
    };
    // The knob's left edge is 120 + value * 41. For 0.5 that is 140.5, drawn at 140.
    const Case cases[] = {{0.0, 120}, {1.0, 161}, {0.5, 140}, {20.0 / 41.0, 140}};
    for (const Case& c : cases) {
        auto target = uifix::Filled(200, 120);
        slider_.value = c.value;
        slider_.Draw(target.get());
        // Each knob pixel encodes its own position, so two opposite corners show that the knob is
        // drawn whole and unshifted. The sentinels beside it show that nothing spills over.
        EXPECT_EQ(At(*target, c.left, 95), Code(0, 0)) << c.value;
        EXPECT_EQ(At(*target, c.left + 6, 104), Code(6, 9)) << c.value;
        EXPECT_EQ(At(*target, c.left - 1, 95), uifix::kSentinel) << c.value;
        EXPECT_EQ(At(*target, c.left + 7, 95), uifix::kSentinel) << c.value;
    }
}
