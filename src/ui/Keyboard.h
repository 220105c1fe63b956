#pragma once
// CKeyboard: the on-screen keyboard. Every key is a coloured CFilledRect cap with a CLabel legend
// (the legend is not enabled, so a tap on it reaches the cap beneath). Two key sets, lower case
// (0) and upper case (1), lie on the same spots and replace each other; Caps, Shift, Space and
// BS sit beside them. It types into whichever text box has the input focus.
//
// At most one keyboard exists at a time: CreateKeyboard builds it on the current screen (every
// cap, legend and text box goes into that screen's element list, which holds the references) and
// DestroyKeyboard takes all of it off again. The keyboard does not receive taps itself: its
// screen's OnTap hands every tapped element to HandleCommand first.
//
// Shift from lower case shows upper case for one character; Shift again before typing cancels it;
// Caps switches sets for good; Caps while a one-shot shift is pending keeps upper case for good;
// Shift while upper case is locked makes the next character the last upper-case one.
//
// Layout, with origin (x, y): row r's centre line is y + 14 r; character key i of a row has its
// 13 x 13 cap at (x - 6 + indent + 14 i, centre - 6), indents 0, 30, 40, 50; Caps, Shift and Space
// start rows 1 to 3 at x - 6, indent - 1 wide; BS is 19 x 13 at (x + 176, y - 6). The whole
// keyboard covers x - 6 .. x + 195 by y - 6 .. y + 49.
//
// A real keyboard reaches the same paths (TypeKey, PressBackspace, PressEnter) through the
// screen's input queue. Screen-code thread only.
#include <cstdint>

#include "core/PtrVector.h"
#include "core/WString.h"
#include "platform/gfx/GfxTypes.h"

class CBitmapFont;
class CScreen;
class CSoundEffect;
class CTextBox;
class CVisual;

class CKeyboard {
public:
    static constexpr int32_t kBackspace = 10001;
    static constexpr int32_t kShift = 10002;
    static constexpr int32_t kCaps = 10003;
    static constexpr int32_t kSpace = 10004;

    // Builds the keyboard on the current screen, replacing any keyboard that exists.
    static CKeyboard* CreateKeyboard(int fontResourceId, Colour keyColour, Colour borderColour,
                                     uint32_t keyOpacity, int32_t commandBase, int x, int y, int z);
    static void DestroyKeyboard();
    // The keyboard that exists, or null.
    static CKeyboard* Current();

    // A text box on the keyboard's screen at layer z + 1 with the font of that resource; the
    // caller sets its border, password flag and the focus.
    CTextBox* AddTextBox(int fontResourceId, int x, int y, int z, int width, int height,
                         const CWString& text, int maxLength, int spacing);
    // True when the element's command was one of the keyboard's keys and a box has the focus;
    // the key has then been flashed and acted on.
    bool HandleCommand(CVisual* element);
    void ShowKeySet(int set);
    void HideKeySet(int set);

    // A real keyboard's typing. A character that has a key lights it up and goes the key's way;
    // other printable characters are typed the same way without a flash. Unlike a tapped key, the
    // light fades back by itself (an action) instead of waiting, so keys and taps queued behind
    // it are handled in the same frame. False when no box has the focus.
    bool TypeKey(char16_t ch);
    bool PressBackspace();
    // Whether a typed UTF-16 unit is text (not a control character).
    static bool IsTypable(char16_t ch);
    // Hands the element set by SetEnterElement to the screen's OnTap, as a tap on it would.
    bool PressEnter();
    // The element Enter stands for (the screen's OK area); borrowed, may be null.
    void SetEnterElement(CVisual* element) { enterElement_ = element; }

    CScreen* screen;
    PtrVector<CTextBox*> textBoxes;
    PtrVector<CVisual*> specialKeys;
    PtrVector<CVisual*> keySets[2];
    int32_t commandBase;
    int32_t currentSet = 0;
    bool shiftOnce = false;
    CSoundEffect* clickSound = nullptr;  // borrowed
    CSoundEffect* errorSound = nullptr;  // borrowed; neither plays while soundOn is clear

private:
    CKeyboard(CScreen* screen, int32_t commandBase);
    ~CKeyboard();
    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

    void Build(CBitmapFont* font, Colour keyColour, Colour borderColour, uint32_t keyOpacity, int x,
               int y, int z);
    void AddKey(PtrVector<CVisual*>& list, CBitmapFont* font, int capX, int capY, int capWidth,
                const char16_t* legend, int legendX, int legendY, int hAlign, int32_t command,
                bool visible, int z, Colour keyColour, Colour borderColour, uint32_t keyOpacity);
    // The cap whose command is commandBase + d, the shown set first; null when none.
    CVisual* FindCap(int32_t d);
    void Flash(CVisual* cap);
    // The flash of a real key: the same light-up, fading back over the flash time as an action.
    void FlashTyped(CVisual* cap);
    // Acts on key d (a character code or one of the special codes) for the focused box.
    void Act(int32_t d);
    void SwitchSet();
    void Play(CSoundEffect* sound);

    CVisual* enterElement_ = nullptr;
};
