#pragma once
// The scene's input types. InputEvent: one queued input event with the tick it was queued at: a
// stylus event in logical screen coordinates, a key typed on a real keyboard (x holds the UTF-16
// unit or the key code; y 0), a shortcut key or a window event. KeyList: the key state at the
// moment of a key event.
#include <cstdint>

struct InputEvent {
    static constexpr int32_t kDown = 1;
    static constexpr int32_t kUp = 2;
    static constexpr int32_t kMove = 3;
    static constexpr int32_t kTypedChar = 4;
    static constexpr int32_t kTypedKey = 5;
    // A key pressed for its own sake (x the key code of platform/presenter/KeyCode.h), for the
    // screen's keyboard shortcuts.
    static constexpr int32_t kCommandKey = 6;
    // The window lost the focus or was minimised.
    static constexpr int32_t kFocusLost = 7;

    // The key codes of kTypedKey, as the window hands them on.
    static constexpr int32_t kKeyBackspace = 8;
    static constexpr int32_t kKeyEnter = 13;

    int32_t type = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t tick = 0;
};

// The key state at the moment of a key event; handed on unread.
struct KeyList {
    uint32_t pressed = 0;
};
