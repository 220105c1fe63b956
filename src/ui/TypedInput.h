#pragma once
// Typing on a real keyboard. The window thread queues typed characters, Backspace and Enter on
// the current screen; when the screen dispatches its input (on the thread that runs screen code)
// each one comes here and takes the on-screen keyboard's own paths: a character as its key, BS,
// and Enter as a tap on the element the keyboard's screen named for it. Without a keyboard on
// that screen, the focused text box is typed into directly when it belongs to the screen. With no
// focused box nothing happens: nothing else in the program reacts to keys.
class CScreen;
struct InputEvent;

void DeliverTypedInput(CScreen& screen, const InputEvent& event);
