/*
 * Drives the on-screen keyboard through a test screen and checks its layout, its two key sets,
 * typing, sounds, the key flash and its lifetime. The fixture builds one keyboard and one focused
 * text box. Taps are queued as stylus events, dispatched by the screen and handed through onTap to
 * HandleCommand, which edits the box or switches the key set. Tests then read the box text, the
 * visible set, the log and the clock. The fixture's keyboard pointer is valid just until a test
 * destroys or replaces the keyboard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/sys/ResourceDir.h"
#include "scene/ResourceCache.h"
#include "ui/FilledRect.h"
#include "sound/SoundState.h"
#include "ui/Label.h"
#include "ui/WidgetFixture.h"

namespace {
// A key's command is this base plus its character code, so 'a' is 1097; Cap() finds keys by that
// number.
constexpr int32_t kBase = 1000;
// The point (kX, kY) lies inside the first cap and is not the keyboard's corner: that cap starts 6
// pixels further left and up, at (86, 107).
constexpr int kX = 92, kY = 113, kZ = 10;
// Differs from the 255 of a flashing key and the 120 left after a flash, so the three states can
// be told apart.
constexpr uint32_t kKeyOpacity = 160;

// The shipped keyboard font; a keyboard at (92, 113) on the current screen typing into one box
// that has the focus. The screen hands its taps to the keyboard first.
class Keyboard : public WidgetTest {
protected:
    // Saves the old resource directory before the body replaces it, so the destructor can put it
    // back for later tests.
    Keyboard() : previous_(platform::ResourceDir())
    {
        platform::SetResourceDir(QUILLO_SOURCE_RESOURCES);
        // Comes after the directory switch, so that font 127 is looked up in the source resources.
        keyboard_ = CKeyboard::CreateKeyboard(127, 0x404040, 0xC0C0C0, kKeyOpacity, kBase, kX, kY, kZ);
        box_ = keyboard_->AddTextBox(127, 60, 40, kZ, 150, 17, CWString(u""), 20, 0);
        SetInputFocus(box_);
        // Current() is tested first because a test may have destroyed the keyboard. Handled taps
        // alone are logged as "key", which is what the sequence test counts.
        screen_->onTap = [this](CVisual* element) {
            if (CKeyboard::Current() && CKeyboard::Current()->HandleCommand(element)) log_.push_back("key");
        };
    }
    // Goes through the static call because keyboard_ dangles once a test has destroyed or replaced
    // the keyboard. With none left the call does nothing.
    ~Keyboard() override
    {
        CKeyboard::DestroyKeyboard();
        platform::SetResourceDir(previous_);
    }

    // The centre of a key's spot: a character of the lower-case set, or Caps, Shift, Space, BS.
    static std::pair<int, int> Spot(const std::string& key)
    {
        if (key == "BS") return {kX + 185, kY};
        if (key == "Caps") return {kX, kY + 14};
        if (key == "Shift") return {kX, kY + 28};
        if (key == "Space") return {kX, kY + 42};
        const char* rows[] = {"\\1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
        const int indent[] = {0, 30, 40, 50};
        // Rows are 14 pixels apart, and so are the keys within a row. For 's' the match is row 2,
        // column 1, which gives (92 + 40 + 14, 113 + 28) = (146, 141).
        for (int row = 0; row < 4; ++row)
            if (const char* at = std::strchr(rows[row], key[0]))
                return {kX + indent[row] + 14 * static_cast<int>(at - rows[row]), kY + 14 * row};
        // ADD_FAILURE does not end the test, so a point still has to be returned.
        ADD_FAILURE() << "no key " << key;
        return {0, 0};
    }
    // Taps each key's spot in turn, as the stylus would.
    void Tap(const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys) {
            const auto [x, y] = Spot(key);
            // Dispatching after each key lets a set switched by Shift or Caps be in place before
            // the next tap lands.
            screen_->QueueStylusDown(x, y);
            screen_->QueueStylusUp(x, y);
            screen_->DispatchInput();
        }
    }
    std::string Text() const { return box_->text.ToUtf8(); }
    // A cap and its legend carry the same command. The enabled check picks the cap, because
    // legends are not enabled. Returns null when nothing matches.
    CVisual* Cap(int32_t command)
    {
        for (CVisual* e : screen_->elements)
            if (e->enabled && e->command == command) return e;
        return nullptr;
    }
    // Every key of the shown set visible, every key of the other hidden.
    bool ShowsOnly(int set)
    {
        for (CVisual* key : keyboard_->keySets[set])
            if (!key->visible) return false;
        // The sets are numbered 0 and 1, so 1 - set is the other one.
        for (CVisual* key : keyboard_->keySets[1 - set])
            if (key->visible) return false;
        return keyboard_->currentSet == set;
    }

    std::string previous_;
    CKeyboard* keyboard_;
    CTextBox* box_;
};

Rect RectOf(CVisual* element)
{
    Rect r;
    element->GetRect(r);
    return r;
}
}  // namespace

TEST_F(Keyboard, GeometryAtOrigin92And113)
{
    struct Case {
        int32_t command;
        Rect cap;
    };
    // Caps start 14 pixels apart: '=' is column 12 of row 0, so its left edge is 86 + 12 * 14 =
    // 254. The four special keys are wider than the 13-pixel character caps but have the same
    // height.
    const Case cases[] = {
        {kBase + '\\', {86, 107, 99, 120}},   // first key of row 0
        {kBase + '=', {254, 107, 267, 120}},  // last key of row 0
        {kBase + 'q', {116, 121, 129, 134}},
        {kBase + 'a', {126, 135, 139, 148}},
        {kBase + '/', {262, 149, 275, 162}},
        {kBase + CKeyboard::kBackspace, {268, 107, 287, 120}},
        {kBase + CKeyboard::kCaps, {86, 121, 115, 134}},
        {kBase + CKeyboard::kShift, {86, 135, 125, 148}},
        {kBase + CKeyboard::kSpace, {86, 149, 135, 162}},
    };
    for (const Case& c : cases) {
        CVisual* cap = Cap(c.command);
        ASSERT_NE(cap, nullptr) << c.command;
        const Rect r = RectOf(cap);
        EXPECT_EQ(r.left, c.cap.left) << c.command;
        EXPECT_EQ(r.top, c.cap.top) << c.command;
        EXPECT_EQ(r.right, c.cap.right) << c.command;
        EXPECT_EQ(r.bottom, c.cap.bottom) << c.command;
        EXPECT_EQ(cap->z, kZ);
        auto* rect = static_cast<CFilledRect*>(cap);
        EXPECT_EQ(rect->opacity, kKeyOpacity);
        EXPECT_TRUE(rect->border);
        EXPECT_EQ(rect->borderColour, 0xC0C0C0u);
        EXPECT_EQ(rect->fillColour, 0x404040u);
    }

    // The whole keyboard covers x - 6 .. x + 195 by y - 6 .. y + 49.
    Rect all{1000, 1000, -1000, -1000};
    for (CVisual* e : screen_->elements) {
        // The text box sits away from the keys, starting at (60, 40), and would stretch the union.
        if (e == box_) continue;
        const Rect r = RectOf(e);
        all = Rect{std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                   std::max(all.bottom, r.bottom)};
    }
    EXPECT_EQ(all.left, 86);
    EXPECT_EQ(all.top, 107);
    EXPECT_EQ(all.right, 287);
    EXPECT_EQ(all.bottom, 162);
}

TEST_F(Keyboard, KeySetsShareTheirSpotsAndLegendsSitOnTheirCaps)
{
    // 46 keys with two elements each, a cap followed by its legend, make 92 entries per set.
    ASSERT_EQ(keyboard_->keySets[0].Count(), 2 * (13 + 12 + 11 + 10));
    ASSERT_EQ(keyboard_->keySets[1].Count(), keyboard_->keySets[0].Count());
    EXPECT_EQ(keyboard_->specialKeys.Count(), 8);
    EXPECT_TRUE(ShowsOnly(0));
    // Steps over cap and legend pairs: i is a cap, i + 1 its legend. Equal positions in both sets
    // mean that one spot serves both the lower and the upper character.
    for (int i = 0; i < keyboard_->keySets[0].Count(); i += 2) {
        CVisual* lower = keyboard_->keySets[0].At(i);
        CVisual* upper = keyboard_->keySets[1].At(i);
        EXPECT_EQ(lower->x, upper->x) << i;
        EXPECT_EQ(lower->y, upper->y) << i;
        // The legend: a centred one-character label over the cap, not enabled, same command.
        auto* legend = static_cast<CLabel*>(keyboard_->keySets[0].At(i + 1));
        EXPECT_FALSE(legend->enabled);
        EXPECT_EQ(legend->command, lower->command);
        EXPECT_EQ(legend->z, kZ + 1);
        EXPECT_EQ(legend->anchorX, lower->x + 7);
        EXPECT_EQ(legend->anchorY, lower->y + 6);
        EXPECT_EQ(legend->hAlign, 1);
        EXPECT_EQ(legend->vAlign, 1);
        EXPECT_EQ(legend->text.Text()[0], static_cast<char16_t>(lower->command - kBase));
        EXPECT_NE(legend->GetFont(), nullptr);
    }
    auto* caps = static_cast<CLabel*>(keyboard_->specialKeys.At(3));  // BS, then Caps
    EXPECT_TRUE(CWString::Equals(caps->text, u"Caps"));
    // The Caps legend is left-aligned, 3 pixels in from its cap's edge at 86, while the BS legend
    // is centred on its anchor.
    EXPECT_EQ(caps->x, kX - 3);
    EXPECT_EQ(caps->hAlign, 0);
    auto* bs = static_cast<CLabel*>(keyboard_->specialKeys.At(1));
    EXPECT_TRUE(CWString::Equals(bs->text, u"BS"));
    EXPECT_EQ(bs->anchorX, kX + 185);
    EXPECT_EQ(bs->anchorY, kY);
}

TEST_F(Keyboard, ShiftAndCapsSequences)
{
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::string text;
        int shownSet;
        bool shiftPending;
    };
    // Shift shows set 1 and sets shiftOnce, and the next character or space drops back to set 0.
    // Caps shows set 1 without shiftOnce, so it stays. Pressing Caps during a pending Shift turns
    // the one-shot into a lock; pressing Shift during a lock turns the lock into a one-shot.
    const Case cases[] = {
        {"shift a types A, then lower case", {"Shift", "a", "b"}, "Ab", 0, false},
        {"shift pending shows upper case", {"Shift"}, "", 1, true},
        {"shift shift cancels", {"Shift", "Shift", "a"}, "a", 0, false},
        {"caps locks upper case", {"Caps", "a", "b"}, "AB", 1, false},
        {"caps again unlocks", {"Caps", "a", "Caps", "b"}, "Ab", 0, false},
        {"caps while a one-shot is pending keeps upper case", {"Shift", "Caps", "a", "b"}, "AB", 1, false},
        {"shift while locked: the next one is the last upper", {"Caps", "Shift", "a", "b"}, "Ab", 0, false},
        {"shifted row 0", {"Shift", "1", "2"}, "!2", 0, false},
        {"shifted double quote", {"Shift", "'"}, "\"", 0, false},
        {"backslash in both sets", {"\\", "Caps", "\\"}, "\\\\", 1, false},
        {"space appends one space", {"a", "Space", "b"}, "a b", 0, false},
        {"shift then space types a space and returns", {"Shift", "Space"}, " ", 0, false},
        {"BS removes the last character", {"a", "b", "BS"}, "a", 0, false},
        {"BS on empty changes nothing", {"BS", "a"}, "a", 0, false},
    };
    for (const Case& c : cases) {
        // The cases share one keyboard, so text, visible set and shift state are put back by hand
        // before each one.
        box_->SetText(CWString(u""));
        keyboard_->HideKeySet(1);
        keyboard_->ShowKeySet(0);
        keyboard_->currentSet = 0;
        keyboard_->shiftOnce = false;
        Tap(c.keys);
        EXPECT_EQ(Text(), c.text) << c.name;
        EXPECT_TRUE(ShowsOnly(c.shownSet)) << c.name;
        EXPECT_EQ(keyboard_->shiftOnce, c.shiftPending) << c.name;
        // Take() also has to empty the log, or the count would include taps from earlier cases. A
        // refused BS on an empty box still counts as a handled key.
        const Log log = Take();
        EXPECT_EQ(std::count(log.begin(), log.end(), "key"), static_cast<long>(c.keys.size())) << c.name;
    }
}

TEST_F(Keyboard, AFullBoxRefusesTheCharacterButTheShiftStateAdvances)
{
    CTestSounds sounds;
    ASSERT_TRUE(sounds.Ready());
    keyboard_->clickSound = sounds.click;
    keyboard_->errorSound = sounds.error;
    // Two characters fill the box, so the third one, c, is refused.
    box_->maxLength = 2;
    Tap({"a", "b"});
    EXPECT_EQ(CTestSounds::Playing(sounds.click), 2);
    Tap({"Shift", "c"});
    EXPECT_EQ(Text(), "ab");
    // The refused c still uses up the one-shot Shift, so the lower-case set is back although
    // nothing was typed.
    EXPECT_TRUE(ShowsOnly(0));
    EXPECT_FALSE(keyboard_->shiftOnce);
    EXPECT_EQ(CTestSounds::Playing(sounds.click), 3);  // the Shift
    EXPECT_EQ(CTestSounds::Playing(sounds.error), 1);  // the refused c
}

TEST_F(Keyboard, SoundsFollowTheOutcomeAndTheDefaultErrorSoundIsNone)
{
    CTestSounds sounds;
    ASSERT_TRUE(sounds.Ready());
    // Only the click sound is set at first, so the refused BS has nothing to play and must not
    // fall back to the click.
    keyboard_->clickSound = sounds.click;
    Tap({"BS"});  // nothing to remove, and no error sound set
    EXPECT_EQ(CTestSounds::Playing(sounds.click), 0);
    EXPECT_EQ(CTestSounds::Playing(sounds.error), 0);

    keyboard_->errorSound = sounds.error;
    Tap({"BS"});
    EXPECT_EQ(CTestSounds::Playing(sounds.error), 1);
    Tap({"Caps", "Caps", "a", "BS"});
    // Caps twice, a and a successful BS give four clicks; the error count stays at the one from
    // before.
    EXPECT_EQ(CTestSounds::Playing(sounds.click), 4);
    EXPECT_EQ(CTestSounds::Playing(sounds.error), 1);
}

TEST_F(Keyboard, WithSoundSwitchedOffNoKeyMakesASound)
{
    CTestSounds sounds;
    ASSERT_TRUE(sounds.Ready());
    keyboard_->clickSound = sounds.click;
    keyboard_->errorSound = sounds.error;
    // soundOn is shared outside the fixture, so its value is saved and restored right after the
    // taps.
    const bool saved = soundOn;
    soundOn = false;
    // Covers both outcomes: the first BS removes the a, the second finds the box empty and is
    // refused.
    Tap({"a", "Shift", "Caps", "BS", "BS"});
    soundOn = saved;
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(CTestSounds::Playing(sounds.click), 0);
    EXPECT_EQ(CTestSounds::Playing(sounds.error), 0);
}

TEST_F(Keyboard, AKeyFlashesFor70Milliseconds)
{
    CVisual* cap = Cap(kBase + 'a');
    std::vector<uint32_t> during;
    // Samples the cap's opacity at every present made while HandleCommand is running, since the
    // flash is over by the time the call returns.
    app_.onPresent = [&](uint32_t) { during.push_back(static_cast<CFilledRect*>(cap)->opacity); };
    const uint32_t before = Now();
    EXPECT_TRUE(keyboard_->HandleCommand(cap));
    EXPECT_GE(Now() - before, 70u);
    // The wait ends on the first frame at or after 70 ms, so it may overrun by less than one
    // frame.
    EXPECT_LT(Now() - before, 70u + CFakeApp::kFrameMs);
    ASSERT_FALSE(during.empty());
    for (uint32_t opacity : during) EXPECT_EQ(opacity, 255u);
    // The flash leaves the cap at 120, not at the 160 it was created with.
    EXPECT_EQ(static_cast<CFilledRect*>(cap)->opacity, 120u);
}

TEST_F(Keyboard, WithoutAFocusedBoxAKeyIsNotHandledNorFlashed)
{
    SetInputFocus(nullptr);
    CVisual* cap = Cap(kBase + 'a');
    EXPECT_FALSE(keyboard_->HandleCommand(cap));
    // Zero presents show that the focus is checked before the flash starts.
    EXPECT_EQ(app_.presents, 0);
    EXPECT_EQ(static_cast<CFilledRect*>(cap)->opacity, kKeyOpacity);
    EXPECT_EQ(Text(), "");
}

TEST_F(Keyboard, OtherCommandsAreLeftToTheScreen)
{
    // The box has the focus here, so the refusal comes from the command number alone.
    for (int32_t command : {kBase - 1, kBase + 500, kBase + 10000, kBase + 10005, 0}) {
        CFilledRect other(0, 0, 0, 5, 5, 0, true, true);
        other.command = command;
        EXPECT_FALSE(keyboard_->HandleCommand(&other)) << command;
    }
    EXPECT_EQ(app_.presents, 0);
    EXPECT_EQ(Text(), "");
}

TEST_F(Keyboard, AddTextBoxBuildsABoxOneLayerUp)
{
    CTextBox* second = keyboard_->AddTextBox(127, 10, 10, 3, 80, 17, CWString(u"Player"), 15, -1);
    // The box is placed at the given z plus one: 3 becomes 4.
    EXPECT_EQ(second->z, 4);
    EXPECT_EQ(second->maxLength, 15);
    EXPECT_EQ(second->spacing, -1);
    EXPECT_EQ(second->GetFont(), LoadFont(127, u"GIF"));
    EXPECT_TRUE(CWString::Equals(second->text, u"Player"));
    EXPECT_EQ(keyboard_->textBoxes.Count(), 2);
    EXPECT_EQ(second->RefCount(), 1);  // the screen's
    EXPECT_FALSE(second->HasFocus());  // the caller gives the focus
}

TEST_F(Keyboard, DestroyKeyboardTakesEverythingOffItsScreen)
{
    // Two sets of 46 caps and 46 legends, 8 special-key elements and the box: 184 + 8 + 1 = 193.
    EXPECT_EQ(screen_->elements.Count(), 2 * 2 * 46 + 8 + 1);
    EXPECT_EQ(CKeyboard::Current(), keyboard_);
    CKeyboard::DestroyKeyboard();
    EXPECT_EQ(screen_->elements.Count(), 0);
    EXPECT_EQ(CKeyboard::Current(), nullptr);
    EXPECT_EQ(InputFocus(), nullptr);  // the focused box went with it
    CKeyboard::DestroyKeyboard();      // none left: nothing happens
}

TEST_F(Keyboard, CreatingASecondKeyboardReplacesTheFirst)
{
    CKeyboard* second = CKeyboard::CreateKeyboard(127, 0, 0, 255, 2000, 10, 10, 0);
    EXPECT_EQ(CKeyboard::Current(), second);
    // One fewer than with the fixture's box: replacing the keyboard also removes the boxes added
    // through the old one. From here on keyboard_ and box_ must not be used.
    EXPECT_EQ(screen_->elements.Count(), 2 * 2 * 46 + 8);
}
