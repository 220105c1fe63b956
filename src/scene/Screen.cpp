/*
 * Runs a screen's frames: update, action steps, input dispatch, drawing. RunFrame does this once,
 * while Wait repeats a similar cycle from inside a call until its time is up. Input is appended to
 * inputQueue under the input lock, and DispatchInput later takes events out one by one and hands
 * them to the handlers with the lock released. The element and action lists hold references, so
 * taking an entry out goes together with a Release.
 */
#include "scene/Screen.h"

#include <cassert>

#include "anim/Action.h"
#include "platform/clock/Clock.h"
#include "platform/gfx/Surface.h"
#include "platform/presenter/KeyCode.h"
#include "scene/AppLink.h"
#include "scene/InputLock.h"
#include "scene/ResourceCache.h"
#include "ui/ImageVisual.h"
#include "ui/PenListener.h"
#include "ui/TypedInput.h"
#include "ui/Visual.h"

CScreen::CScreen(int32_t id_) : id(id_) {}

CScreen::~CScreen()
{
    // Entries leave the list before they are released, so that a release that reaches back
    // into this screen (a fade removing its element) finds nothing to release twice.
    while (elements.Count() > 0) {
        CVisual* element = elements.At(0);
        elements.RemoveFirst();
        element->Release(true);
    }
    while (actions.Count() > 0) {
        CAction* action = actions.At(0);
        action->Finish();
        actions.RemoveFirst();
        action->Release(true);
    }
}

// Element and action lists

void CScreen::AddElement(CVisual* element)
{
    assert(element && "adding no element");
    // Stops at the first entry whose z is not lower: with z 1, 3, 3 in the list, a new 3 goes to
    // index 1, ahead of both equals.
    int index = 0;
    while (index < elements.Count() && elements.At(index)->z < element->z) ++index;
    elements.InsertAt(index, element);
    element->AddRef();
}

void CScreen::RemoveElement(CVisual* element)
{
    // The reference is given back when the element was found in the list, so a second removal does
    // nothing.
    if (elements.Remove(element)) element->Release(true);
}

void CScreen::AddAction(CAction* action)
{
    assert(action && "adding no action");
    actions.Append(action);
    action->AddRef();
}

void CScreen::RemoveAction(CAction* action)
{
    if (actions.Remove(action)) action->Release(true);
}

void CScreen::AddPenListener(CPenListener* listener)
{
    assert(listener && "adding no listener");
    penListeners.Append(listener);
}

CImageVisual* CScreen::AddImage(CSurface* surface, int x, int y, int z, int srcX, int srcY,
                                int width, int height, bool masked)
{
    // Not enabled, so HitElement and TapCommand pass over the picture and taps reach what lies
    // beneath.
    auto* image = new CImageVisual(x, y, z, surface, srcX, srcY, width, height, true, false, masked);
    AddElement(image);
    return image;
}

CImageVisual* CScreen::AddImageFromResource(int resourceId, const char16_t* type, int x, int y,
                                            int z, int srcX, int srcY, int width, int height,
                                            bool masked)
{
    return AddImage(LoadSurface(resourceId, type), x, y, z, srcX, srcY, width, height, masked);
}

// The key colour is stored in the surface, so other elements drawing from the same cached surface
// share it; the keyed flag is set for this element alone.
void CScreen::SetColorKeyFromPixel(CImageVisual* element, int x, int y)
{
    ::SetColorKeyFromPixel(element->surface, x, y);
    element->bltFlags |= gfx::kBltKeySrc;
}

void CScreen::PauseActions()
{
    for (int i = 0; i < actions.Count(); ++i) {
        CAction* action = actions.At(i);
        if (!action->finished && action->Started()) action->Pause(platform::TickCount());
    }
}

void CScreen::ResumeActions()
{
    for (int i = 0; i < actions.Count(); ++i) {
        CAction* action = actions.At(i);
        if (!action->finished && action->Started()) action->Resume(platform::TickCount());
    }
}

// Frames

void CScreen::RunFrame(CSurface* backBuffer)
{
    // Tested at the start only: a close requested during Update still lets this frame finish.
    if (closeRequested) return;
    Update();
    // Input is dispatched before drawing, so what a tap changes shows in the same frame.
    StepActions(true);
    DrawElements(backBuffer);
}

void CScreen::StepActions(bool dispatchInput)
{
    // By index: actions appended during the walk are reached in it, and a removal moves the
    // next entry to the same index.
    int index = 0;
    while (index < actions.Count()) {
        CAction* action = actions.At(index);
        action->AddRef();  // a step may remove its own action from the list
        if (!action->finished && action->Started()) {
            const uint32_t now = platform::TickCount();
            // The comparison is strict, so an action is not stepped in the very tick it starts,
            // nor while its start tick lies ahead.
            if (platform::TickBefore(static_cast<uint32_t>(action->startTick), now)) action->Step(now);
        }
        // When a step removes its own action or one earlier entry, the next action already stands
        // at index, so index must not advance. An action that finished but slid down this way
        // leaves the list in the next walk.
        const bool inPlace = index < actions.Count() && actions.At(index) == action;
        if (inPlace && action->finished) {
            action->Finish();
            actions.RemoveAt(index);
            action->Release(false);  // the list's reference; ours below is the last
        } else if (inPlace) {
            ++index;
        }
        action->Release(true);
    }
    // Dispatching after the walk keeps input handlers from changing the list in the middle of it.
    if (dispatchInput) DispatchInput();
}

void CScreen::DrawElements(CSurface* surface)
{
    // Wait passes the link's back buffer unchecked, and the default link has none.
    if (!surface) return;
    for (int i = 0; i < elements.Count(); ++i) {
        CVisual* element = elements.At(i);
        if (element->visible) element->Draw(surface);
    }
}

namespace {
bool IsStylus(int32_t type)
{
    return type == InputEvent::kDown || type == InputEvent::kUp || type == InputEvent::kMove;
}
}  // namespace

bool CScreen::Wait(uint32_t ms, bool stopOnTap, bool handleInput, bool runUpdate, bool runActions)
{
    // Even a wait of 0 ms steps the actions once. If this step requests the close, the wait
    // returns false.
    if (runActions) StepActions(handleInput);
    if (closeRequested) return false;

    // Saved so that a nested wait hands the outer one its own setting back.
    const bool wasBlocked = inputBlocked;
    inputBlocked = !handleInput;
    CAppLink& app = AppLink();
    const uint32_t deadline = platform::TickCount() + ms;
    bool result = true;
    // The time is read between frames, so the last frame may overrun: with 33 ms frames a wait of
    // 100 starts frames at 0, 33, 66 and 99 and ends near 132.
    while (platform::TickBefore(platform::TickCount(), deadline)) {
        // Once quitting has begun no frame is presented and time may stand still.
        if (closeRequested || app.QuitRequested()) break;
        if (runUpdate) Update();
        if (runActions) StepActions(handleInput);
        DrawElements(app.BackBuffer());
        app.Present();
        // This only looks. The tap stays queued for a later dispatch, or is dropped below when
        // input is not handled.
        if (stopOnTap && HasPendingTap()) {
            result = false;
            break;
        }
    }
    if (inputBlocked) {
        // Taps made while input was not handled are not kept for later. Keys typed meanwhile
        // are kept, in order: losing a character because the player touched the screen while
        // a key flashed would be a plain fault.
        CInputLock lock;
        // Without a stylus-down, queued moves and ups stay. With one, all stylus events go,
        // including any queued before the wait: move, character, down, up leaves the character.
        bool tapped = false;
        for (int i = 0; i < inputQueue.Count(); ++i) tapped |= inputQueue.At(i).type == InputEvent::kDown;
        // Walks backwards so that a removal does not shift entries still to be visited.
        for (int i = inputQueue.Count() - 1; tapped && i >= 0; --i)
            if (IsStylus(inputQueue.At(i).type)) inputQueue.RemoveAt(i);
    }
    inputBlocked = wasBlocked;
    return result;
}

// Input

void CScreen::QueueStylusDown(int x, int y)
{
    CInputLock lock;
    AppendInput(InputEvent::kDown, x, y);
}

void CScreen::QueueStylusUp(int x, int y)
{
    CInputLock lock;
    AppendInput(InputEvent::kUp, x, y);
}

void CScreen::QueueStylusMove(int x, int y)
{
    CInputLock lock;
    AppendInput(InputEvent::kMove, x, y);
}

void CScreen::QueueTypedText(const char16_t* text)
{
    CInputLock lock;
    // One lock covers the whole text, so no other event can fall between its characters.
    for (; *text; ++text) AppendInput(InputEvent::kTypedChar, *text, 0);
}

void CScreen::QueueTypedKey(int32_t key)
{
    CInputLock lock;
    AppendInput(InputEvent::kTypedKey, key, 0);
}

void CScreen::AppendInput(int32_t type, int x, int y)
{
    const uint32_t tick = platform::TickCount();
    // Consecutive moves collapse into the newest; downs and ups are never lost.
    const int count = inputQueue.Count();
    // Down, move, move, up is kept as down, newest move, up. Only the last entry is compared, so a
    // move never replaces one from before a down, an up or a key.
    if (type == InputEvent::kMove && count > 0 && inputQueue.At(count - 1).type == InputEvent::kMove)
        inputQueue.RemoveAt(count - 1);
    inputQueue.Append(InputEvent{type, x, y, tick});
}

bool CScreen::HasPendingTap()
{
    CInputLock lock;
    for (int i = 0; i < inputQueue.Count(); ++i)
        if (inputQueue.At(i).type == InputEvent::kDown) return true;
    return false;
}

void CScreen::DispatchInput()
{
    for (;;) {
        InputEvent event;
        {
            // The lock must end with this block: a handler that calls HasPendingTap or Wait takes
            // it again and would otherwise hang.
            CInputLock lock;
            if (inputQueue.Count() == 0) return;
            // Copied out and removed before delivery, so a handler that runs frames of its own
            // through Wait does not meet the same event again.
            event = inputQueue.At(0);
            inputQueue.RemoveFirst();
        }
        // Listener and screen calls run outside the lock.
        if (event.type == InputEvent::kTypedChar || event.type == InputEvent::kTypedKey) {
            // A key dispatched while input is blocked is lost. Wait keeps such keys by not
            // dispatching at all.
            if (!inputBlocked) DeliverTypedInput(*this, event);
            continue;
        }
        if (event.type == InputEvent::kCommandKey) {
            if (!inputBlocked) OnCommandKey(static_cast<uint32_t>(event.x));
            continue;
        }
        if (event.type == InputEvent::kFocusLost) {
            // Delivered even while input is blocked, unlike keys and shortcuts.
            OnFocusLost();
            continue;
        }
        // Listeners and the raw stylus handlers run even while input is blocked; only the hit test
        // below depends on it.
        for (int i = 0; i < penListeners.Count(); ++i)
            penListeners.At(i)->OnPen(event.type, event.x, event.y, event.tick);
        switch (event.type) {
        case InputEvent::kDown:
            OnStylusDown(event.x, event.y);
            // Read after OnStylusDown, so that handler can still suppress the tap by setting the
            // flag.
            if (!inputBlocked) {
                if (CVisual* hit = HitElement(event.x, event.y)) OnTap(hit, event.x, event.y);
            }
            break;
        case InputEvent::kUp: OnStylusUp(event.x, event.y); break;
        case InputEvent::kMove: OnStylusMove(event.x, event.y); break;
        default: break;
        }
    }
}

void CScreen::OnCommandKey(uint32_t key)
{
    if (key != key::kEscape) return;
    for (const int32_t command : escapeCommands)
        if (TapCommand(command)) return;
}

bool CScreen::TapCommand(int32_t command)
{
    // From the end of the list, so of several elements with the command the topmost is taken.
    for (int i = elements.Count() - 1; i >= 0; --i) {
        CVisual* element = elements.At(i);
        if (!element->visible || !element->enabled || element->command != command) continue;
        Rect rect;
        element->GetRect(rect);
        // Calls OnTap directly, without a hit test or pen listeners, so an element covering the
        // centre does not get in the way. Edges 10 and 50 give 30.
        OnTap(element, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        // Returning at once matters: OnTap may have changed the list or released the element.
        return true;
    }
    return false;
}

CVisual* CScreen::HitElement(int x, int y)
{
    // From the top down; an element below the hit one is never asked.
    for (int i = elements.Count() - 1; i >= 0; --i) {
        CVisual* element = elements.At(i);
        // A hidden or disabled element does not block what lies beneath it.
        if (element->visible && element->enabled && element->HitTest(x, y)) return element;
    }
    return nullptr;
}
