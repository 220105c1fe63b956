#pragma once
// CScreen: base of every screen. Each concrete screen is a single object, added to the
// ScreenRegistry before the first frame, created the first time it becomes current, entered and
// left any number of times, and destroyed at program end.
//
// Lists (all start with capacity 20 and grow by 20):
// - elements: sorted by ascending z; among equal z the one added last stands first. Drawn from
//   the start (higher z on top; among equal z the one added first on top), hit-tested from the
//   end. Each entry holds one reference.
// - actions: stepped in order every frame; each entry holds one reference. A finished action
//   leaves the list by itself.
// - penListeners: see every raw stylus event; not counted (they are parts of held elements).
// - inputQueue: stylus events and typed keys queued by the window thread under the input lock.
//
// Threads: the window thread only queues input (QueueStylus*) and calls the key operations
// (under the input lock, which they must not take again); everything else runs on the thread that runs screen code, one at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "core/PtrVector.h"
#include "scene/InputEvent.h"

class CAction;
class CImageVisual;
class CPenListener;
class CSurface;
class CVisual;

class CScreen {
public:
    explicit CScreen(int32_t id);

    // Builds the screen's elements and loads what it needs; runs once, while it is current.
    virtual void Create() = 0;
    // At program end, for a created screen.
    virtual void Destroy() = 0;
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    // The screen above closed without a successor and this one is current again.
    virtual void OnReturn() {}
    virtual void Update() = 0;
    virtual void OnStylusDown(int /*x*/, int /*y*/) {}
    virtual void OnStylusUp(int /*x*/, int /*y*/) {}
    virtual void OnStylusMove(int /*x*/, int /*y*/) {}
    // A stylus-down hit `element`; its command tells what was tapped.
    virtual void OnTap(CVisual* /*element*/, int /*x*/, int /*y*/) {}
    virtual void OnKeyDown(uint32_t /*key*/, const KeyList& /*keyList*/) {}
    virtual void OnKeyUp(uint32_t /*key*/, const KeyList& /*keyList*/) {}
    // Keyboard shortcuts, dispatched with the queued input (so on the thread that runs screen
    // code, in order with the taps). By default Esc taps the first of escapeCommands that the
    // screen shows.
    virtual void OnCommandKey(uint32_t key);
    // The window lost the focus or was minimised (dispatched like OnCommandKey).
    virtual void OnFocusLost() {}
    // The test dump: a screen may add one section of its own, a JSON object under `name`.
    virtual bool DumpSection(std::string& /*name*/, std::string& /*json*/) { return false; }
    // Pause or resume every started, unfinished action.
    virtual void PauseActions();
    virtual void ResumeActions();
    // Releases every element and finishes and releases every action. Pen listeners are left alone.
    virtual ~CScreen();

    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

    // Element and action lists
    void AddElement(CVisual* element);
    void RemoveElement(CVisual* element);
    void AddAction(CAction* action);
    void RemoveAction(CAction* action);
    void AddPenListener(CPenListener* listener);
    // A picture element (visible, not enabled) added to the list; -1 sizes mean the surface's.
    CImageVisual* AddImage(CSurface* surface, int x, int y, int z, int srcX, int srcY, int width,
                           int height, bool masked);
    CImageVisual* AddImageFromResource(int id, const char16_t* type, int x, int y, int z, int srcX,
                                       int srcY, int width, int height, bool masked);
    // Makes pixel (x, y) of the element's surface its key colour and draws the element keyed.
    void SetColorKeyFromPixel(CImageVisual* element, int x, int y);

    // Frames
    void RunFrame(CSurface* backBuffer);
    void StepActions(bool dispatchInput);
    void DrawElements(CSurface* surface);
    // Runs frames of its own for ms milliseconds, while the picture keeps moving: each frame an
    // Update (runUpdate) and an action step (runActions; it dispatches input only with
    // handleInput), then drawing into the application's back buffer and a present. Without
    // handleInput taps are not hit-tested, and if any came the whole queue is dropped at the end.
    // stopOnTap ends the wait at the first queued stylus-down. True when the time ran out, the
    // screen was asked to close meanwhile or quitting began; false when a tap ended it early or
    // the screen was closing already. Waits nest; no screen switch happens before the caller
    // returns.
    bool Wait(uint32_t ms, bool stopOnTap, bool handleInput, bool runUpdate, bool runActions);

    // Input
    // Taps the topmost visible, enabled element with the command, at its centre, as the
    // stylus would. False when the screen shows none.
    bool TapCommand(int32_t command);
    void QueueStylusDown(int x, int y);
    void QueueStylusUp(int x, int y);
    void QueueStylusMove(int x, int y);
    bool HasPendingTap();
    void DispatchInput();
    // The same as the QueueStylus* calls, for a caller that holds the input lock already.
    void AppendInput(int32_t type, int x, int y);
    // Window thread: keys typed on a real keyboard, queued behind the stylus events. Pen
    // listeners never see them; they go to the text entry (ui/TypedInput.h) when dispatched.
    void QueueTypedText(const char16_t* text);
    void QueueTypedKey(int32_t key);

    PtrVector<InputEvent> inputQueue;
    PtrVector<CVisual*> elements;
    PtrVector<CAction*> actions;
    PtrVector<CPenListener*> penListeners;
    bool inputBlocked = false;  // a stylus-down is not hit-tested while set
    // The screen's Menu or back buttons, in the order Esc tries them.
    std::vector<int32_t> escapeCommands;
    const int32_t id;
    bool created = false;
    bool entered = false;
    bool entering = false;  // inside Enter (which may run frames of its own through Wait)
    bool closeRequested = false;

private:
    CVisual* HitElement(int x, int y);
};
