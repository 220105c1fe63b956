/*
 * Feeds text and key events through the game's input hooks and checks what reaches the text boxes,
 * the keyboard's lights, the tap log and the input queue. A hook only queues events on the current
 * screen; DispatchInput types them later, so the tests queue, dispatch and then look. Characters
 * go to the box with the input focus, Backspace takes the last one away, and Enter taps the
 * element given to the keyboard. Some tests remove the keyboard, the focus or the current screen
 * to see where the input goes then.
 */
#include <gtest/gtest.h>

#include <thread>

#include "anim/FadeAction.h"
#include "app/GameApp.h"
#include "platform/sys/ResourceDir.h"
#include "ui/FilledRect.h"
#include "ui/PenListener.h"
#include "ui/WidgetFixture.h"

namespace {
constexpr int32_t kBase = 1000;
// Appears in the tap log as the number after "Tap".
constexpr int32_t kOk = 77;

class CPenLog : public CPenListener {
public:
    void OnPen(int type, int, int, uint32_t) override { types.push_back(type); }
    std::vector<int> types;
};

// A keyboard with two boxes on the current screen and an OK area that Enter stands for; keys
// arrive through the game's window-thread hooks.
class TypedInput : public WidgetTest {
protected:
    // The old resource directory is saved before the body replaces it, so that the destructor can
    // restore it for the tests that follow.
    TypedInput() : previous_(platform::ResourceDir()), game_(GameConfig())
    {
        platform::SetResourceDir(QUILLO_SOURCE_RESOURCES);
        keyboard_ = CKeyboard::CreateKeyboard(127, 0x404040, 0xC0C0C0, 160, kBase, 92, 113, 10);
        name_ = keyboard_->AddTextBox(127, 60, 20, 10, 150, 17, CWString(u""), 20, 0);
        other_ = keyboard_->AddTextBox(127, 60, 50, 10, 150, 17, CWString(u""), 20, 0);
        ok_ = new CFilledRect(250, 200, 5, 40, 20, 0, true, true);
        ok_->command = kOk;
        screen_->AddElement(ok_);
        keyboard_->SetEnterElement(ok_);
        screen_->AddPenListener(&pens_);
        SetInputFocus(name_);
    }
    ~TypedInput() override { platform::SetResourceDir(previous_); }

    static std::string Text(CTextBox* box) { return box->text.ToUtf8(); }

    std::string previous_;
    CGameApp game_;
    CKeyboard* keyboard_;
    CTextBox* name_;
    CTextBox* other_;
    CFilledRect* ok_;
    CPenLog pens_;
};
}  // namespace

TEST_F(TypedInput, KeysQueuedOnTheWindowThreadAreTypedWhenTheScreenDispatches)
{
    std::thread window([this] {
        game_.OnTextInput("Hi!");
        game_.OnKeyDown(InputEvent::kKeyBackspace, KeyList{});
        // The key-up queues nothing: three characters plus two events for the Backspace key-down
        // make the 5 expected below.
        game_.OnKeyUp(InputEvent::kKeyBackspace, KeyList{});
    });
    // Joined before the first check, so the queue is not read while the other thread still writes
    // to it.
    window.join();
    EXPECT_EQ(Text(name_), "");  // nothing happens on the window thread
    // Three characters, Backspace typed, and Backspace as a shortcut key for the screen.
    EXPECT_EQ(screen_->inputQueue.Count(), 5);

    screen_->DispatchInput();
    EXPECT_EQ(Text(name_), "Hi");
    EXPECT_EQ(Text(other_), "");
    EXPECT_EQ(screen_->inputQueue.Count(), 0);
    EXPECT_TRUE(pens_.types.empty());  // pen listeners never see keys
    EXPECT_TRUE(Take().empty());       // nor does OnTap
}

TEST_F(TypedInput, TypedCharactersTakeTheKeysPaths)
{
    struct Case {
        const char* name;
        std::vector<std::string> input;  // text, or "<BS>"
        std::string text;
        int flashes;  // keys lit up
    };
    // A flash is counted for each typed key that the keyboard has, so "a b" gives 3 with the space
    // bar, and "ab" with Backspace gives 3 as well. In the last case only x has a key: the tab and
    // U+0085 are control characters and vanish, while the two letters and the surrogate pair are
    // typed without a light.
    const Case cases[] = {
        {"letters and digits flash their keys", {"a1"}, "a1", 2},
        {"upper case types as typed", {"Ab"}, "Ab", 2},
        {"space flashes the space bar", {"a b"}, "a b", 3},
        {"backspace flashes BS", {"ab", "<BS>"}, "a", 3},
        {"printable characters without a key are typed unflashed", {"~|`"}, "~|`", 0},
        {"control characters are dropped, other alphabets and surrogate pairs typed",
         {"\t\xC3\xA9\xD0\x96\xF0\x9F\x98\x80\xC2\x85x"}, "\xC3\xA9\xD0\x96\xF0\x9F\x98\x80x", 1},
    };
    for (const Case& c : cases) {
        name_->SetText(CWString(u""));
        for (const std::string& in : c.input) {
            if (in == "<BS>") game_.OnKeyDown(InputEvent::kKeyBackspace, KeyList{});
            else game_.OnTextInput(in.c_str());
        }
        // Both values are taken after queueing and before dispatching, so the differences below
        // belong to the typing alone. If a key waited for its light, the clock would have moved
        // on.
        const uint32_t before = Now();
        const int actionsBefore = screen_->actions.Count();
        screen_->DispatchInput();
        EXPECT_EQ(Text(name_), c.text) << c.name;
        // Each key lights up and fades back by itself; none waits, so every key lands at once.
        EXPECT_EQ(Now(), before) << c.name;
        EXPECT_EQ(screen_->actions.Count() - actionsBefore, c.flashes) << c.name;
        // Lets the fades of this case run out, so that they cannot upset the action count of the
        // next one.
        screen_->Wait(100, false, true, false, true);
    }
    // Every light has faded back: no fade is left, no cap is lit.
    for (CAction* action : screen_->actions) EXPECT_EQ(dynamic_cast<CFadeAction*>(action), nullptr);
    // The cast passes over visuals in the set that are not filled rectangles.
    for (CVisual* key : keyboard_->keySets[0]) {
        if (auto* cap = dynamic_cast<CFilledRect*>(key); cap && cap->enabled) {
            EXPECT_LT(cap->opacity, 255u);
        }
    }
}

TEST_F(TypedInput, ARealKeyConsumesAPendingOneShotShift)
{
    const auto tapShift = [this] {
        // Taps on the keyboard's keys arrive as screen taps, so they are routed to the keyboard by
        // hand here.
        screen_->onTap = [this](CVisual* e) { keyboard_->HandleCommand(e); };
        // Shift lies two key rows of 14 pixels below the keyboard's origin at (92, 113), at y 141.
        screen_->QueueStylusDown(92, 113 + 28);
        screen_->DispatchInput();
    };
    tapShift();
    ASSERT_TRUE(keyboard_->shiftOnce);
    // Typed text brings its own case, so x stays lower case in spite of the pending Shift, yet it
    // uses the Shift up and the keyboard returns to its first set.
    game_.OnTextInput("x");
    screen_->DispatchInput();
    EXPECT_EQ(Text(name_), "x");
    EXPECT_FALSE(keyboard_->shiftOnce);
    EXPECT_EQ(keyboard_->currentSet, 0);
}

TEST_F(TypedInput, OnlyTheFocusedBoxIsTypedInto)
{
    SetInputFocus(other_);
    game_.OnTextInput("ab");
    screen_->DispatchInput();
    EXPECT_EQ(Text(name_), "");
    EXPECT_EQ(Text(other_), "ab");

    SetInputFocus(nullptr);
    const int presents = app_.presents;
    game_.OnTextInput("cd");
    game_.OnKeyDown(InputEvent::kKeyBackspace, KeyList{});
    game_.OnKeyDown(InputEvent::kKeyEnter, KeyList{});
    screen_->DispatchInput();
    EXPECT_EQ(Text(name_), "");
    EXPECT_EQ(Text(other_), "ab");
    // Without a focus the events are still consumed, not kept for the box that gets the focus
    // next.
    EXPECT_EQ(screen_->inputQueue.Count(), 0);
    EXPECT_TRUE(Take().empty());          // Enter did not reach OK either
    EXPECT_EQ(app_.presents, presents);  // nothing flashed
}

TEST_F(TypedInput, EnterTapsTheOkArea)
{
    // The expected tap is at the centre of the OK area: 250 + 40 / 2 = 270 and 200 + 20 / 2 = 210.
    // Enter obeys the same flags as a pen, so a hidden or disabled area gives no tap.
    struct Case {
        const char* name;
        bool visible, enabled;
        Log log;
    };
    const Case cases[] = {
        {"shown", true, true, {"Tap 77 at 270,210"}},
        {"hidden", false, true, {}},
        {"not enabled", true, false, {}},
    };
    for (const Case& c : cases) {
        ok_->visible = c.visible;
        ok_->enabled = c.enabled;
        game_.OnKeyDown(InputEvent::kKeyEnter, KeyList{});
        screen_->DispatchInput();
        EXPECT_EQ(Take(), c.log) << c.name;
    }
    // With no element to stand for, Enter has nothing to tap, even though the area is still on the
    // screen.
    keyboard_->SetEnterElement(nullptr);
    game_.OnKeyDown(InputEvent::kKeyEnter, KeyList{});
    screen_->DispatchInput();
    EXPECT_TRUE(Take().empty());
}

TEST_F(TypedInput, EnterMayEndTheKeyboardThatHandledIt)
{
    // The keyboard is destroyed from inside its own handling of Enter, while another character is
    // still waiting in the queue. The dispatch has to get through both.
    screen_->onTap = [](CVisual*) { CKeyboard::DestroyKeyboard(); };
    game_.OnKeyDown(InputEvent::kKeyEnter, KeyList{});
    game_.OnTextInput("a");  // arrives after the form has gone: nobody has the focus
    screen_->DispatchInput();
    EXPECT_EQ(CKeyboard::Current(), nullptr);
    EXPECT_EQ(InputFocus(), nullptr);
}

TEST_F(TypedInput, OtherKeysAreShortcutsOnlyAndTypeNothing)
{
    for (uint32_t key : {97u, 9u, 27u, 0x40000052u})  // a, tab, escape, an arrow
        game_.OnKeyDown(key, KeyList{});
    // One event per key. A key that also typed something would queue two, as Backspace does.
    ASSERT_EQ(screen_->inputQueue.Count(), 4);
    for (int i = 0; i < screen_->inputQueue.Count(); ++i)
        EXPECT_EQ(screen_->inputQueue.At(i).type, InputEvent::kCommandKey);
    screen_->DispatchInput();
    EXPECT_EQ(Text(name_), "");
    EXPECT_EQ(Text(other_), "");
}

TEST_F(TypedInput, WithoutAKeyboardTheFocusedBoxOfTheScreenIsTypedDirectly)
{
    CKeyboard::DestroyKeyboard();
    auto* box = new CTextBox(CWString(u"ab"), 0, 0, 0, 100, 17, 0);
    screen_->AddElement(box);
    SetInputFocus(box);
    // The tab is dropped, so "ab" becomes "abcd" and Backspace leaves "abc".
    game_.OnTextInput("c\td");
    game_.OnKeyDown(InputEvent::kKeyBackspace, KeyList{});
    game_.OnKeyDown(InputEvent::kKeyEnter, KeyList{});
    screen_->DispatchInput();
    EXPECT_EQ(Text(box), "abc");
    EXPECT_EQ(app_.presents, 0);
    EXPECT_TRUE(Take().empty());

    // A focused box that belongs to another screen is left alone.
    CLogScreen elsewhere(2, log_);
    // This box has the focus, but its screen is not the one that dispatches. The x is lost and
    // does not fall back to the box on the current screen.
    auto* stray = new CTextBox(CWString(u""), 0, 0, 0, 100, 17, 0);
    elsewhere.AddElement(stray);
    SetInputFocus(stray);
    game_.OnTextInput("x");
    screen_->DispatchInput();
    EXPECT_EQ(Text(stray), "");
    EXPECT_EQ(Text(box), "abc");
    // Cleared before the local screen goes out of scope, so that the focus does not outlast the
    // box on it.
    SetInputFocus(nullptr);
}

TEST_F(TypedInput, NothingCurrentDropsTheKeys)
{
    ScreenRegistry::Reset();
    // Listed again but not pushed: nothing is current, and the fixture still deletes it.
    ScreenRegistry::AddScreen(screen_);
    game_.OnTextInput("a");
    game_.OnKeyDown(InputEvent::kKeyEnter, KeyList{});
    // The hooks find no current screen and queue nothing, even on a screen that is still
    // registered.
    EXPECT_EQ(screen_->inputQueue.Count(), 0);
}
