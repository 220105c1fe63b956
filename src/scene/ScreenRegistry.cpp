#include "scene/ScreenRegistry.h"

#include <atomic>
#include <cassert>

#include "core/PtrVector.h"
#include "scene/AppLink.h"
#include "scene/InputEvent.h"
#include "scene/InputLock.h"
#include "scene/ResourceCache.h"
#include "scene/Screen.h"
#include "scene/ScreenIds.h"

namespace ScreenRegistry {
namespace {
struct State {
    PtrVector<CScreen*> screens;
    PtrVector<CScreen*> stack;
    std::atomic<CScreen*> current{nullptr};  // read by the window thread without a lock
    int32_t pendingId = 0;
    bool firstFrame = true;
};

// Never destroyed: holders add screens before main runs and remove them after it returns.
State& S()
{
    static State* state = new State;
    return *state;
}

CScreen* Top()
{
    PtrVector<CScreen*>& stack = S().stack;
    return stack.Count() > 0 ? stack.At(stack.Count() - 1) : nullptr;
}

// Taps made on a screen after its last dispatch were meant for the screen as it was; replayed
// when it next runs they would act at once (a second Start from the menu). Emptied once the
// screen is no longer current, nothing more is queued on it.
void EmptyQueue(CScreen* screen)
{
    CInputLock lock;
    while (screen->inputQueue.Count() > 0) screen->inputQueue.RemoveFirst();
}

void Pop()
{
    State& s = S();
    CScreen* leaving = s.current.load();
    leaving->Leave();
    leaving->closeRequested = true;
    leaving->entered = false;
    s.stack.RemoveAt(s.stack.Count() - 1);
    if (s.pendingId != 0) {
        const int32_t next = s.pendingId;
        s.pendingId = 0;
        if (Push(next)) {
            EmptyQueue(leaving);
            return;
        }
    }
    // No successor, or nobody has its id: back to the screen below, if any.
    CScreen* below = Top();
    s.current = below;
    EmptyQueue(leaving);
    if (below) below->OnReturn();
}

void EndProgram()
{
    DestroyAll();
    AppLink().RequestQuit();
}
}  // namespace

void AddScreen(CScreen* screen)
{
    assert(screen && "adding no screen");
    S().screens.Append(screen);
}

bool RemoveScreen(CScreen* screen) { return S().screens.Remove(screen); }

CScreen* FindById(int32_t id)
{
    PtrVector<CScreen*>& screens = S().screens;
    for (int i = 0; i < screens.Count(); ++i)
        if (screens.At(i)->id == id) return screens.At(i);
    return nullptr;
}

CScreen* Current() { return S().current.load(); }

bool SwitchTo(int32_t id)
{
    CScreen* current = Current();
    assert(current && "SwitchTo without a current screen");
    S().pendingId = id;
    current->closeRequested = true;
    return true;
}

bool Push(int32_t id)
{
    CScreen* screen = FindById(id);
    if (!screen) return false;
    S().current = screen;
    S().stack.Append(screen);
    return true;
}

void CreateAll()
{
    State& s = S();
    CScreen* previous = s.current.load();
    for (int i = 0; i < s.screens.Count(); ++i) {
        CScreen* screen = s.screens.At(i);
        s.current = screen;  // a screen's Create may reach itself through Current()
        if (!screen->created) {
            screen->Create();
            screen->created = true;
        }
    }
    s.current = previous;
}

void DestroyAll()
{
    State& s = S();
    for (int i = 0; i < s.screens.Count(); ++i) {
        CScreen* screen = s.screens.At(i);
        s.current = screen;
        if (screen->created) {
            screen->Destroy();
            screen->created = false;
        }
        {
            // The window thread finds the current screen under the input lock; once it is no
            // longer current nobody can queue on it.
            CInputLock lock;
            s.current = nullptr;
        }
        delete screen;
    }
    // Nothing may point at the deleted screens any more.
    while (s.screens.Count() > 0) s.screens.RemoveFirst();
    while (s.stack.Count() > 0) s.stack.RemoveFirst();
    ReleaseAllResources();
    s.current = nullptr;
}

int32_t FrameStep(CSurface* backBuffer)
{
    State& s = S();
    if (s.firstFrame) {
        s.firstFrame = false;
        if (!Push(screenid::kSplash)) EndProgram();
    }
    CScreen* screen = s.current.load();
    if (!screen) return 0;
    if (!screen->created) {
        screen->Create();
        screen->created = true;
    }
    if (!screen->entered) {
        screen->closeRequested = false;
        screen->entering = true;
        screen->Enter();
        screen->entering = false;
        screen->entered = true;
    }
    if (screen->closeRequested) {
        // Nothing is drawn in a frame that switches.
        Pop();
        if (!s.current.load()) EndProgram();
        return 0;
    }
    screen->RunFrame(backBuffer);
    return 0;
}

void LeaveAll()
{
    PtrVector<CScreen*>& stack = S().stack;
    // A screen pushed but not yet entered has nothing to keep; one stacked twice is left once.
    for (int i = stack.Count() - 1; i >= 0; --i) {
        CScreen* screen = stack.At(i);
        if (!screen->entered) continue;
        screen->Leave();
        screen->entered = false;
    }
}

namespace {
void QueueOnCurrent(int32_t type, int x, int y)
{
    // Current is read under the lock, so the screen cannot be deleted before the event is in.
    CInputLock lock;
    if (CScreen* screen = Current()) screen->AppendInput(type, x, y);
}
}  // namespace

void QueueStylusDown(int x, int y) { QueueOnCurrent(InputEvent::kDown, x, y); }
void QueueStylusUp(int x, int y) { QueueOnCurrent(InputEvent::kUp, x, y); }
void QueueStylusMove(int x, int y) { QueueOnCurrent(InputEvent::kMove, x, y); }

void QueueTypedText(const char16_t* text)
{
    CInputLock lock;
    if (CScreen* screen = Current())
        for (; *text; ++text) screen->AppendInput(InputEvent::kTypedChar, *text, 0);
}

void QueueTypedKey(int32_t key) { QueueOnCurrent(InputEvent::kTypedKey, key, 0); }
void QueueCommandKey(uint32_t key) { QueueOnCurrent(InputEvent::kCommandKey, static_cast<int32_t>(key), 0); }
void QueueFocusLost() { QueueOnCurrent(InputEvent::kFocusLost, 0, 0); }

void KeyDown(uint32_t key, const KeyList& keyList)
{
    CInputLock lock;
    if (CScreen* screen = Current()) screen->OnKeyDown(key, keyList);
}

void KeyUp(uint32_t key, const KeyList& keyList)
{
    CInputLock lock;
    if (CScreen* screen = Current()) screen->OnKeyUp(key, keyList);
}

void DispatchInput()
{
    if (CScreen* screen = Current()) screen->DispatchInput();
}

std::vector<int32_t> StackIds()
{
    std::vector<int32_t> ids;
    PtrVector<CScreen*>& stack = S().stack;
    for (int i = 0; i < stack.Count(); ++i) ids.push_back(stack.At(i)->id);
    return ids;
}

void Reset()
{
    State& s = S();
    while (s.screens.Count() > 0) s.screens.RemoveFirst();
    while (s.stack.Count() > 0) s.stack.RemoveFirst();
    s.current = nullptr;
    s.pendingId = 0;
    s.firstFrame = true;
}

}  // namespace ScreenRegistry
