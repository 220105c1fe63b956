#pragma once
// CAppShell: the application object's base. Owns the display, the frame thread and the frame
// pacing; borrows a presenter (the SDL window or the headless one) that main() chooses. Knows
// nothing of screens: CGameApp fills the hooks. Status codes are 32-bit, negative on failure; the
// shell's own failure is gfx::kFail.
//
// Threads: Run(), the window loop and the stylus/key hooks run on the main ("window") thread;
// OnFrame and everything it calls run on the frame thread. quitRequested is shared without a
// lock (atomic here).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "app/FramePacer.h"
#include "platform/clock/FrameTimer.h"
#include "platform/gfx/Surface.h"
#include "platform/presenter/Presenter.h"
#include "platform/sys/Event.h"
#include "scene/InputEvent.h"

class CDisplay;
class CAppShell;
namespace platform {
class CSingleInstance;
}

struct AppConfig {
    const char16_t* title = nullptr;
    uint32_t frameRate = 0;
    uint32_t displayFlags = 0;
    uint32_t displayMode = 0;
    int32_t wantDoubleClicks = 0;
    int32_t iconId = 0;
};

// What the main thread does while the frame thread runs. Without one, the shell pumps the
// presenter's events until the frame thread has ended. The headless script driver is another.
class CWindowLoop {
public:
    virtual ~CWindowLoop() = default;
    // Main thread, after the frame timer has started and before the first frame.
    virtual void FrameThreadStarting() {}
    // Main thread. Returns once the frame thread has ended or will end without further help
    // (quit requested and nothing holding it up); the shell then joins it.
    virtual void Run(CAppShell& app) = 0;
    // Frame thread, as its last step before it signals its end.
    virtual void FrameThreadEnding() {}
};

class CAppShell {
public:
    explicit CAppShell(const AppConfig& config);
    virtual ~CAppShell();
    CAppShell(const CAppShell&) = delete;
    CAppShell& operator=(const CAppShell&) = delete;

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
    // Printable text typed on a real keyboard, UTF-8 (window thread).
    virtual int32_t OnTextInput(const char* /*utf8*/) { return 0; }
    // The window lost the focus or was minimised (window thread).
    virtual int32_t OnFocusLost() { return 0; }

    // Set up before Run. Both are borrowed and must outlive Run. A null presenter fails the
    // configuration check.
    void UsePresenter(CPresenter* presenter) { presenter_ = presenter; }
    void UseWindowLoop(CWindowLoop* loop) { loop_ = loop; }
    // Keeps a second start with the same store out (it raises this one and returns 0). Without
    // a key there is no check.
    void UseSingleInstance(const std::string& storePath) { instanceKey_ = storePath; }

    bool QuitRequested() const { return quitRequested_.load(); }
    // The surface every frame is drawn into (320 x 240).
    CSurface& BackBuffer();
    CDisplay& Display() { return *display_; }
    // Presents the back buffer from inside a screen's wait: flip, then wait for the frame timer.
    // Does nothing once quit is requested; never changes the adaptive rate.
    void PresentFromWait();
    // Main thread: waits up to timeoutMs (real time) for the frame thread's end. A success is
    // consumed: it answers true once.
    bool WaitFrameThreadEnded(uint32_t timeoutMs) { return threadEnded_.Wait(timeoutMs); }
    // The recorded shutdown message (UTF-16, empty when none).
    const char16_t* ErrorText() const { return errorText_; }
    int32_t AdaptiveRate() const { return pacer_.Rate(); }

protected:
    std::atomic<bool> quitRequested_{false};

private:
    class CEventSink;
    enum class Pen { kDown, kUp, kMove };

    // Single-instance check: true when another instance holds the store (it was asked to come
    // forward).
    bool AnotherInstanceRuns();
    void FrameThread();
    void PumpUntilFrameThreadEnds();
    // stderr always; the presenter's message box when inBox.
    void ShowErrorText(bool inBox);
    void OnPen(Pen kind, int x, int y);

    AppConfig config_;
    std::unique_ptr<CDisplay> display_;
    platform::CFrameTimer frameTimer_;
    CFramePacer pacer_;
    std::thread frameThread_;
    platform::CEvent threadEnded_;
    platform::CEvent resume_;
    char16_t errorText_[260] = {};
    CPresenter* presenter_ = nullptr;
    CWindowLoop* loop_ = nullptr;
    std::unique_ptr<CEventSink> sink_;
    std::string instanceKey_;
    std::unique_ptr<platform::CSingleInstance> instance_;
    std::atomic<bool> raiseRequested_{false};
};

// The running application, published by the frame thread when it starts; null before.
CAppShell* RunningApp();
