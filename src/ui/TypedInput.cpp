/*
 * Routes one key event to the on-screen keyboard if it belongs to this screen, otherwise to the
 * focused box.
 */
#include "ui/TypedInput.h"

#include "scene/InputEvent.h"
#include "scene/Screen.h"
#include "ui/Keyboard.h"
#include "ui/TextBox.h"

namespace {
// Compares addresses without dereferencing element.
bool OnScreen(CScreen& screen, CVisual* element)
{
    for (CVisual* candidate : screen.elements)
        if (candidate == element) return true;
    return false;
}

void ToKeyboard(CKeyboard& keyboard, const InputEvent& event)
{
    if (event.type == InputEvent::kTypedChar) {
        keyboard.TypeKey(static_cast<char16_t>(event.x));
    } else if (event.x == InputEvent::kKeyBackspace) {
        keyboard.PressBackspace();
    } else if (event.x == InputEvent::kKeyEnter) {
        keyboard.PressEnter();
    }
}

void ToBox(CTextBox& box, const InputEvent& event)
{
    if (event.type == InputEvent::kTypedChar) {
        const auto ch = static_cast<char16_t>(event.x);
        // Direct typing passes the same character filter that the keyboard class offers.
        if (CKeyboard::IsTypable(ch)) box.TypeChar(ch);
    } else if (event.x == InputEvent::kKeyBackspace) {
        box.Backspace();
    }
}
}  // namespace

void DeliverTypedInput(CScreen& screen, const InputEvent& event)
{
    // A keyboard belonging to another screen is passed over, and the focused box gets its chance.
    if (CKeyboard* keyboard = CKeyboard::Current(); keyboard && keyboard->screen == &screen) {
        ToKeyboard(*keyboard, event);
        return;
    }
    CTextBox* box = InputFocus();
    // Focus is not tied to a screen, so membership is checked here.
    if (box && OnScreen(screen, box)) ToBox(*box, event);
}
