/*
 * Runs the on-screen keyboard: it puts caps, legends and text boxes on the current screen and
 * turns keys into edits of the text box that has the input focus. Taps come in through
 * HandleCommand, keys of a real keyboard through TypeKey and PressBackspace; all three light the
 * cap and end in Act, which also keeps the shift state. PressEnter instead taps an element the
 * owner has chosen. One keyboard exists at a time, held in the pointer below.
 */
#include "ui/Keyboard.h"

#include <cassert>

#include "anim/FadeAction.h"
#include "platform/clock/Clock.h"
#include "scene/ResourceCache.h"
#include "scene/Screen.h"
#include "scene/ScreenRegistry.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "ui/FilledRect.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

namespace {
CKeyboard* keyboard = nullptr;

constexpr int kRows = 4;
constexpr int kRowPitch = 14;
constexpr int kKeyPitch = 14;
constexpr int kKeySize = 13;
constexpr int kIndent[kRows] = {0, 30, 40, 50};
// One key per character; key i of a row lies on the same spot in both sets.
constexpr const char16_t* kRowKeys[2][kRows] = {
    {u"\\1234567890-=", u"qwertyuiop[]", u"asdfghjkl;'", u"zxcvbnm,./"},
    {u"\\!@#$%^&*()_+", u"QWERTYUIOP{}", u"ASDFGHJKL:\"", u"ZXCVBNM<>?"},
};
// The special key that starts rows 1 to 3.
struct SpecialKey {
    int32_t code;
    const char16_t* legend;
};
// These caps fill the indent of their row: Caps is 30 - 1 = 29 wide, which leaves one pixel before
// the first letter.
constexpr SpecialKey kRowSpecial[kRows] = {
    {0, nullptr}, {CKeyboard::kCaps, u"Caps"}, {CKeyboard::kShift, u"Shift"}, {CKeyboard::kSpace, u"Space"}};

// Characters are typed below commandBase + 500.
constexpr int32_t kCharacterRange = 500;
constexpr uint32_t kFlashOpacity = 255;
// Caps go back to this value whatever keyOpacity they were built with, so a keyboard built with
// another value changes look key by key.
constexpr uint32_t kAfterFlashOpacity = 120;
constexpr uint32_t kFlashMs = 70;
}  // namespace

CKeyboard* CKeyboard::Current() { return keyboard; }

CKeyboard::CKeyboard(CScreen* screen_, int32_t commandBase_) : screen(screen_), commandBase(commandBase_) {}

CKeyboard::~CKeyboard() = default;

CKeyboard* CKeyboard::CreateKeyboard(int fontResourceId, Colour keyColour, Colour borderColour,
                                     uint32_t keyOpacity, int32_t commandBase, int x, int y, int z)
{
    CScreen* screen = ScreenRegistry::Current();
    assert(screen && "a keyboard is built on the current screen");
    // An earlier keyboard goes first, together with its text boxes; pointers to those must not be
    // used afterwards.
    DestroyKeyboard();
    keyboard = new CKeyboard(screen, commandBase);
    keyboard->Build(LoadFont(fontResourceId, u"GIF"), keyColour, borderColour, keyOpacity, x, y, z);
    return keyboard;
}

// Takes the elements off the screen the keyboard was built on, which need not be the current one.
// Does nothing when there is no keyboard.
void CKeyboard::DestroyKeyboard()
{
    if (!keyboard) return;
    CScreen* screen = keyboard->screen;
    for (CTextBox* box : keyboard->textBoxes) screen->RemoveElement(box);
    for (CVisual* key : keyboard->specialKeys) screen->RemoveElement(key);
    for (auto& set : keyboard->keySets)
        for (CVisual* key : set) screen->RemoveElement(key);
    delete keyboard;
    keyboard = nullptr;
}

// Building

void CKeyboard::Build(CBitmapFont* font, Colour keyColour, Colour borderColour, uint32_t keyOpacity,
                      int x, int y, int z)
{
    // Both sets are built on the same spots with the second one hidden, so a switch only changes
    // visibility. The special keys are built once and serve both sets.
    for (int set = 0; set < 2; ++set) {
        const bool shown = set == 0;
        for (int row = 0; row < kRows; ++row) {
            const int centre = y + kRowPitch * row;
            if (set == 0 && kRowSpecial[row].legend) {
                AddKey(specialKeys, font, x - 6, centre - 6, kIndent[row] - 1, kRowSpecial[row].legend,
                       x - 3, centre, 0, commandBase + kRowSpecial[row].code, true, z, keyColour,
                       borderColour, keyOpacity);
            }
            const char16_t* keys = kRowKeys[set][row];
            for (int i = 0; keys[i]; ++i) {
                // With x 97, "q" starts at 97 - 6 + 30 = 121 and "w" at 135; caps of 13 on a pitch
                // of 14 leave a one-pixel gap.
                const int capX = x - 6 + kIndent[row] + kKeyPitch * i;
                const char16_t legend[2] = {keys[i], u'\0'};
                AddKey(keySets[set], font, capX, centre - 6, kKeySize, legend, capX + 7, centre, 1,
                       commandBase + keys[i], shown, z, keyColour, borderColour, keyOpacity);
            }
            // Row 0 has 13 keys, the last from x + 162 up to x + 175, so BS at x + 176 follows
            // with the same gap.
            if (set == 0 && row == 0) {
                AddKey(specialKeys, font, x + 176, y - 6, 19, u"BS", x + 185, y, 1,
                       commandBase + kBackspace, true, z, keyColour, borderColour, keyOpacity);
            }
        }
    }
}

void CKeyboard::AddKey(PtrVector<CVisual*>& list, CBitmapFont* font, int capX, int capY, int capWidth,
                       const char16_t* legend, int legendX, int legendY, int hAlign, int32_t command,
                       bool visible, int z, Colour keyColour, Colour borderColour, uint32_t keyOpacity)
{
    auto* cap = new CFilledRect(capX, capY, z, capWidth, kKeySize, keyColour, visible, true);
    cap->SetOpacity(keyOpacity);
    cap->SetBorder(true, borderColour);
    cap->command = command;
    screen->AddElement(cap);
    list.Append(cap);

    // The legend shares the cap's command but is not enabled, so taps reach the cap. It is listed
    // as well, so that it hides, shows and goes with its cap.
    auto* label = new CLabel(CWString(legend), legendX, legendY, z + 1, visible, false, 0);
    label->SetFont(font);
    label->SetAlignment(hAlign, 1);
    label->command = command;
    screen->AddElement(label);
    list.Append(label);
}

// The box is noted in textBoxes and leaves the screen with the keyboard; the caller only borrows
// it.
CTextBox* CKeyboard::AddTextBox(int fontResourceId, int x, int y, int z, int width, int height,
                                const CWString& text, int maxLength, int spacing)
{
    CBitmapFont* font = LoadFont(fontResourceId, u"GIF");
    auto* box = new CTextBox(text, x, y, z + 1, width, height, spacing);
    box->maxLength = maxLength;
    screen->AddElement(box);
    textBoxes.Append(box);
    box->SetFont(font);
    return box;
}

void CKeyboard::ShowKeySet(int set)
{
    for (CVisual* key : keySets[set]) key->visible = true;
}

void CKeyboard::HideKeySet(int set)
{
    for (CVisual* key : keySets[set]) key->visible = false;
}

// Keys

bool CKeyboard::HandleCommand(CVisual* element)
{
    if (!InputFocus() || !element) return false;
    // With base 1000, the cap "a" carries 1097 and gives d = 97, the character itself. Commands
    // below the base give a negative d and are refused.
    const int32_t d = element->command - commandBase;
    const bool character = d >= 0 && d < kCharacterRange;
    // Relies on kBackspace being the lowest special code and kSpace the highest.
    const bool special = d >= kBackspace && d <= kSpace;
    if (!character && !special) return false;
    Flash(element);
    Act(d);
    return true;
}

bool CKeyboard::TypeKey(char16_t ch)
{
    if (!InputFocus() || !IsTypable(ch)) return false;
    const int32_t d = ch == u' ' ? kSpace : static_cast<int32_t>(ch);
    // Characters without a key (letters of other alphabets) are typed all the same.
    if (d < kCharacterRange || d == kSpace) {
        if (CVisual* cap = FindCap(d)) FlashTyped(cap);
    }
    Act(d);
    return true;
}

bool CKeyboard::PressBackspace()
{
    if (!InputFocus()) return false;
    if (CVisual* cap = FindCap(kBackspace)) FlashTyped(cap);
    Act(kBackspace);
    return true;
}

bool CKeyboard::IsTypable(char16_t ch)
{
    // Control characters of both ranges type nothing; every other unit is text, surrogate
    // halves included (a pair arrives as its two units).
    return ch >= u' ' && !(ch >= 0x7F && ch < 0xA0);
}

// Answers false when there is no focus or the enter element is unset, hidden or disabled.
// Otherwise the screen gets a tap at its middle, for example (125, 223) for a panel at 75, 215 of
// size 100 by 17.
bool CKeyboard::PressEnter()
{
    if (!InputFocus() || !enterElement_ || !enterElement_->visible || !enterElement_->enabled) return false;
    Rect rect;
    enterElement_->GetRect(rect);
    // The screen may destroy this keyboard while it handles the tap: nothing of it is used after.
    CScreen* target = screen;
    target->OnTap(enterElement_, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return true;
}

CVisual* CKeyboard::FindCap(int32_t d)
{
    const int32_t command = commandBase + d;
    // Caps are the enabled half of each cap-and-legend pair.
    const auto find = [command](PtrVector<CVisual*>& list) -> CVisual* {
        for (CVisual* key : list)
            if (key->enabled && key->command == command) return key;
        return nullptr;
    };
    // The shown set comes first because the backslash is in both sets with the same command, and
    // the visible cap is the one to light.
    if (CVisual* cap = find(keySets[currentSet])) return cap;
    if (CVisual* cap = find(keySets[1 - currentSet])) return cap;
    return find(specialKeys);
}

// Holds up the caller for 70 ms, unlike FlashTyped.
void CKeyboard::Flash(CVisual* cap)
{
    cap->SetOpacity(kFlashOpacity);
    if (CScreen* current = ScreenRegistry::Current()) current->Wait(kFlashMs, false, false, false, true);
    cap->SetOpacity(kAfterFlashOpacity);
}

void CKeyboard::FlashTyped(CVisual* cap)
{
    // Typing goes on while the cap fades back: a real keyboard's next key, or a tap right
    // after it, is handled in the same frame.
    auto* fade = new CFadeAction(cap, static_cast<int>(kFlashOpacity), static_cast<int>(kAfterFlashOpacity),
                                 static_cast<int>(kFlashMs), 1, false);
    screen->AddAction(fade);
    fade->StartAt(platform::TickCount());
}

void CKeyboard::Act(int32_t d)
{
    // Read here and not passed in, so a box that lost the focus during Flash's wait is not edited.
    CTextBox* box = InputFocus();
    if (!box) return;
    switch (d) {
    case kBackspace:
        Play(box->Backspace() ? clickSound : errorSound);
        break;
    case kCaps:
        Play(clickSound);
        // After Shift the second set is already shown, so Caps just drops the one-time mark and
        // the set stays locked.
        if (shiftOnce) shiftOnce = false;
        else SwitchSet();
        break;
    case kShift:
        Play(clickSound);
        // shiftOnce is true only while set 1 is shown. From set 0, Shift shows set 1 for one
        // character; a second Shift goes back to set 0. While Caps holds set 1, Shift keeps it
        // shown but lets the next character end it.
        if (currentSet == 1 && !shiftOnce) {
            shiftOnce = true;
        } else {
            SwitchSet();
            shiftOnce = !shiftOnce;
        }
        break;
    default: {
        const char16_t ch = d == kSpace ? u' ' : static_cast<char16_t>(d);
        // The character was taken from the command, so switching back first does not alter it. The
        // one-time shift is used up even when the box refuses the character.
        if (shiftOnce) {
            SwitchSet();
            shiftOnce = false;
        }
        Play(box->TypeChar(ch) ? clickSound : errorSound);
        break;
    }
    }
}

void CKeyboard::SwitchSet()
{
    HideKeySet(currentSet);
    currentSet = (currentSet + 1) % 2;
    ShowKeySet(currentSet);
}

void CKeyboard::Play(CSoundEffect* sound)
{
    // Sound switched off in the options means silent, keys included.
    if (sound && soundOn) PlayEffect(sound, false);
}
