#pragma once
// CAppShell: the application object's base. Owns the window (through the presenter), the
// display, the frame thread and the frame pacing. Knows nothing of screens: CGameApp fills the
// hooks. Status codes are 32-bit, negative on failure; the shell's own failure is gfx::kFail.
//
// Threads: Run(), the event loop and the stylus/key hooks run on the main ("window") thread;
// OnFrame and everything it calls run on the frame thread. quitRequested is shared without a
// lock (atomic here).
#include <atomic>
#include <cstdint>

#include "platform/gfx/Surface.h"

class CDisplay;

struct AppConfig {
    const char16_t* title = nullptr;
    uint32_t frameRate = 0;
    uint32_t displayFlags = 0;
    uint32_t displayMode = 0;
    int32_t wantDoubleClicks = 0;
    int32_t iconId = 0;
};

// The key state at the moment of a key event; handed on unread.
struct KeyList {
    uint32_t pressed = 0;
};

class CAppShell {
public:
    explicit CAppShell(const AppConfig& config);
    virtual ~CAppShell();

    virtual int32_t Run();
    virtual int32_t RequestQuit();
    virtual int32_t SetErrorText(const char16_t* text, uint32_t code);
    virtual int32_t OnInit() { return 0; }
    virtual int32_t OnShutdown() { return 0; }
    virtual int32_t OnDisplayReady(CDisplay& /*display*/) { return 0; }
    virtual int32_t OnFrame(CSurface& /*backBuffer*/) { return 0; }
    virtual int32_t OnKeyDown(uint32_t /*key*/, const KeyList& /*keyList*/) { return 0; }
    virtual int32_t OnKeyUp(uint32_t /*key*/, const KeyList& /*keyList*/) { return 0; }
    virtual int32_t OnStylusDown(int /*x*/, int /*y*/) { return 0; }
    virtual int32_t OnStylusUp(int /*x*/, int /*y*/) { return 0; }
    virtual int32_t OnStylusMove(int /*x*/, int /*y*/) { return 0; }

    bool QuitRequested() const { return quitRequested_.load(); }
    // The surface every frame is drawn into (320 x 240).
    CSurface& BackBuffer();
    // Presents the back buffer from inside a screen's wait: flip, then wait for the frame timer.
    // Does nothing once quit is requested; never changes the adaptive rate.
    void PresentFromWait();

protected:
    std::atomic<bool> quitRequested_{false};
};

// The running application, published by the frame thread when it starts; null before.
CAppShell* RunningApp();
