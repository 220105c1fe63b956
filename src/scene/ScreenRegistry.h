#pragma once
// ScreenRegistry: the process-wide list of all screens, the stack of active screens and the
// current screen (always the top of the stack outside CreateAll and DestroyAll), and the frame
// step that CGameApp::OnFrame delegates to.
//
// Screens switch by naming their successor (SwitchTo); the switch takes effect at the next frame
// step: the current screen is left and popped, and the successor pushed, then created (first
// time only) and entered at the start of the frame after. A pending id of 0 means no successor,
// so nobody can switch to the splash (id 0). When the stack empties, every screen is destroyed
// and the program asked to quit.
//
// Threads: the window thread reads Current() without a lock and queues input on it; everything
// else runs on the thread that runs screen code.
#include <cstdint>
#include <vector>

class CScreen;
class CSurface;
struct KeyList;

namespace ScreenRegistry {

// Appends a screen (holders call this before the first frame).
void AddScreen(CScreen* screen);
// Takes the screen off the list; the screen object is not touched. False when it was not listed.
bool RemoveScreen(CScreen* screen);
CScreen* FindById(int32_t id);
CScreen* Current();
// There must be a current screen.
bool SwitchTo(int32_t id);
// Puts the screen on top of the stack and makes it current at once; the screen below stays
// entered. False (and nothing changes) when no screen has the id.
bool Push(int32_t id);
// Creates every screen not yet created, in list order; each is current during its Create.
void CreateAll();
// Destroys and deletes every listed screen in list order, empties the list and the stack, then
// releases every cached resource. Nothing is current afterwards.
void DestroyAll();
// One frame; always answers 0.
int32_t FrameStep(CSurface* backBuffer);
// For a program that ends without its stack emptying (the window closed): every entered screen
// on the stack is left, top first, so that nothing a screen keeps on leaving (the options) is
// lost. Nothing is popped, pushed or returned to. Only once screen code has stopped running.
void LeaveAll();

// Window thread: queue a stylus event on the current screen, when there is one.
void QueueStylusDown(int x, int y);
void QueueStylusUp(int x, int y);
void QueueStylusMove(int x, int y);
// Window thread: keys typed on a real keyboard (UTF-16 text; InputEvent::kKeyBackspace or
// kKeyEnter), queued on the current screen like stylus events.
void QueueTypedText(const char16_t* text);
void QueueTypedKey(int32_t key);
// Window thread: a key press for the current screen's shortcuts, and the window losing the
// focus; handled on the frame thread when the screen dispatches its input.
void QueueCommandKey(uint32_t key);
void QueueFocusLost();
// Window thread: the current screen's key operations, when there is a current screen. They run
// under the input lock, as the stylus path does, so that DestroyAll cannot delete the screen
// while one runs; a key operation therefore must not take the input lock itself (it may queue
// with CScreen::AppendInput).
void KeyDown(uint32_t key, const KeyList& keyList);
void KeyUp(uint32_t key, const KeyList& keyList);
// Dispatches the current screen's queued input.
void DispatchInput();

// Ids of the stack, bottom first (for the test dump).
std::vector<int32_t> StackIds();
// Back to the state before the first frame, with no screens listed (tests).
void Reset();

}  // namespace ScreenRegistry
