/*
 * Runs the program on two threads. The main thread checks the configuration, opens the display,
 * calls the init hooks, starts the frame thread and then handles window events until that thread
 * signals its end; after that it joins the thread and shuts down. The frame thread draws, flips
 * and paces until quitRequested_ is set or OnFrame fails. Failures are recorded by SetErrorText
 * and shown by ShowErrorText when Run leaves.
 */
#include "app/AppShell.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "core/WString.h"
#include "platform/clock/Clock.h"
#include "platform/gfx/Display.h"
#include "platform/sys/SingleInstance.h"
#include "platform/sys/ThreadState.h"

namespace {
// Atomic because the frame thread writes it while RunningApp may be called from another thread.
std::atomic<CAppShell*> runningApp{nullptr};

constexpr uint32_t kNeeds16Bit = 0xC8660120u;
constexpr uint32_t kMissingLibrary = 0xC8660130u;
constexpr uint32_t kPumpTimeoutMs = 250;
constexpr uint32_t kThreadSettleMs = 100;
// Must match the length of errorText_, terminator included.
constexpr size_t kErrorCapacity = 260;
}  // namespace

CAppShell* RunningApp() { return runningApp.load(); }

// Window events arrive here (main thread) and go on to the hooks in logical coordinates.
class CAppShell::CEventSink : public CWindowEvents {
public:
    explicit CEventSink(CAppShell& app) : app_(app) {}
    // Only raises the flag: the frame thread notices it at its next check, and the main thread
    // keeps pumping events until then.
    void OnCloseRequest() override { app_.quitRequested_ = true; }
    void OnKeyDown(uint32_t key, bool repeat) override
    {
        // Auto-repeat is dropped here, so the key hook sees one call per press.
        if (!repeat) app_.OnKeyDown(key, KeyList{});
    }
    void OnKeyUp(uint32_t key) override { app_.OnKeyUp(key, KeyList{}); }
    void OnPenDown(int x, int y) override { app_.OnPen(Pen::kDown, x, y); }
    void OnPenUp(int x, int y) override { app_.OnPen(Pen::kUp, x, y); }
    void OnPenMove(int x, int y) override { app_.OnPen(Pen::kMove, x, y); }
    void OnTextInput(const char* utf8) override { app_.OnTextInput(utf8); }
    void OnFocusLost() override { app_.OnFocusLost(); }

private:
    CAppShell& app_;
};

CAppShell::CAppShell(const AppConfig& config)
    : config_(config), display_(std::make_unique<CDisplay>()), sink_(std::make_unique<CEventSink>(*this))
{
}

CAppShell::~CAppShell()
{
    if (frameThread_.joinable()) {
        // Run always joins; this only guards against a shell destroyed mid-start.
        quitRequested_ = true;
        // A thread still waiting for its start must be let go, or the join would never return; it
        // then finds the quit flag set and draws no frame.
        resume_.Set();
        frameThread_.join();
    }
    CAppShell* self = this;
    // Clears the pointer only if it still names this shell, so destroying one shell does not
    // unpublish another.
    runningApp.compare_exchange_strong(self, nullptr);
}

int32_t CAppShell::RequestQuit()
{
    quitRequested_ = true;
    return 0;
}

int32_t CAppShell::SetErrorText(const char16_t* text, uint32_t code)
{
    std::u16string message;
    int32_t result = 0;
    if (!text) {
        message = u"Invalid error code description.";
        result = gfx::kFail;
    } else if (code == kNeeds16Bit) {
        message = u"This application requires a 16-bit Pocket PC or Smartphone.";
    } else if (code == kMissingLibrary) {
        message = u"Missing or incorrect file: \"gx.dll\". Please copy this file to the \\windows "
                  u"folder on this device.";
    } else {
        message = text;
        if (code != 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%x", code);
            message += u"\nError code=0x";
            for (const char* p = hex; *p; ++p) message += static_cast<char16_t>(*p);
            message += u".";
        }
    }
    // Cut to 259 characters, which leaves room for the terminator.
    if (message.size() > kErrorCapacity - 1) message.resize(kErrorCapacity - 1);
    message.copy(errorText_, message.size());
    errorText_[message.size()] = u'\0';
    return result;
}

CSurface& CAppShell::BackBuffer() { return display_->BackBuffer(); }

// Run
int32_t CAppShell::Run()
{
    if (!config_.title || !config_.title[0] || config_.frameRate == 0 || !presenter_) {
        SetErrorText(u"Invalid configuration.", 0);
        // Goes to stderr only, since a missing presenter is one of the reasons to get here.
        ShowErrorText(false);
        return gfx::kFail;
    }

    // Checked before the display is touched, so a second start opens no window; it returns 0
    // because this is no failure.
    if (AnotherInstanceRuns()) return 0;

    if (config_.displayMode != 0) {
        if (const int32_t status = display_->SetDisplayMode(config_.displayMode); status < 0) {
            SetErrorText(u"Could not change display mode.", static_cast<uint32_t>(status));
            ShowErrorText(true);
            return status;
        }
    }
    if (const int32_t status = display_->OpenDisplay(*presenter_, config_.displayFlags); status < 0) {
        SetErrorText(u"Could not open display.", static_cast<uint32_t>(status));
        ShowErrorText(true);
        return status;
    }

    int32_t status = OnInit();
    if (status >= 0) status = OnDisplayReady(*display_);
    if (status < 0) {
        // Runs when either init hook has failed, so OnShutdown has to cope with setup that was
        // only partly done.
        OnShutdown();
        display_->CloseDisplay();
        ShowErrorText(true);
        return status;
    }

    quitRequested_ = false;
    // Reset before the thread exists, so that an end signalled earlier is not taken for this
    // thread's.
    threadEnded_.Reset();
    try {
        frameThread_ = std::thread(&CAppShell::FrameThread, this);
    } catch (const std::system_error& e) {
        SetErrorText(u"Could not create primary thread.", static_cast<uint32_t>(e.code().value()));
        OnShutdown();
        display_->CloseDisplay();
        ShowErrorText(true);
        return gfx::kFail;
    }
    platform::Sleep(kThreadSettleMs);
    // The frame thread waits on resume_ until the timer runs and the loop has been told; setting
    // the event earlier could let a frame begin before either.
    frameTimer_.StartTimer(config_.frameRate);
    if (loop_) loop_->FrameThreadStarting();
    resume_.Set();

    if (loop_) loop_->Run(*this);
    else PumpUntilFrameThreadEnds();

    // The end signal is not enough: the thread still uses the presenter after setting it. The join
    // must also come before OnShutdown and CloseDisplay, which take away what frames draw with.
    frameThread_.join();
    platform::Sleep(kThreadSettleMs);

    int32_t result = 0;
    // Only a negative status is passed on; any other result of the hook becomes 0.
    if (const int32_t shutdown = OnShutdown(); shutdown < 0) result = shutdown;
    display_->CloseDisplay();
    ShowErrorText(true);
    return result;
}

bool CAppShell::AnotherInstanceRuns()
{
    if (instanceKey_.empty()) return false;
    // Kept in a member so that it lasts beyond this check, as the callback may be called while the
    // game runs.
    instance_ = std::make_unique<platform::CSingleInstance>();
    const auto found = instance_->Acquire(instanceKey_, [this] {
        // The callback only leaves a note and wakes the presenter; PumpUntilFrameThreadEnds does
        // the raising on the main thread.
        raiseRequested_ = true;
        presenter_->Wake();
    });
    using Result = platform::CSingleInstance::Result;
    switch (found) {
    case Result::kFirst:
        return false;
    case Result::kFailed:
        // Without a lock the game still runs; it just cannot keep a second start out.
        std::fprintf(stderr, "quillo: %s\n", instance_->Error().c_str());
        return false;
    case Result::kAnswered:
    case Result::kSilent:
        break;
    }
    // Said on stderr so that a headless run that did nothing does not pass unnoticed.
    std::fprintf(stderr, "quillo: already running with the store %s%s\n", instanceKey_.c_str(),
                 found == Result::kAnswered ? "; brought it to the front" : "");
    return true;
}

void CAppShell::PumpUntilFrameThreadEnds()
{
    while (!threadEnded_.Wait(0)) {
        // The exchange takes the request and clears it in one step, so a request that arrives
        // meanwhile is kept for the next pass.
        if (raiseRequested_.exchange(false)) presenter_->Raise();
        presenter_->PumpEvents(*sink_, kPumpTimeoutMs);
    }
}

void CAppShell::ShowErrorText(bool inBox)
{
    // With nothing recorded this is silent, which is why Run can call it after a normal end too.
    if (!errorText_[0]) return;
    const std::string text = CWString(errorText_).ToUtf8();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (inBox && presenter_) presenter_->ShowError(text);
}

// Frame thread
void CAppShell::FrameThread()
{
    // Started "suspended": the main thread lets it go once the frame timer runs.
    resume_.Wait();
    // Published only after the start signal, so RunningApp stays null while Run is still setting
    // up.
    runningApp = this;
    while (!quitRequested_) {
        if (OnFrame(display_->BackBuffer()) < 0) break;
        // The flag is checked again after drawing and after the flip, so a quit raised during a
        // frame skips the flip or the pacing wait that would follow.
        if (quitRequested_) break;
        display_->Flip();
        if (quitRequested_) break;
        pacer_.Pace(frameTimer_);
    }
    if (loop_) loop_->FrameThreadEnding();
    // Screen code may have loaded sounds here, which leaves SDL state behind on this thread.
    platform::ReleaseThreadState();
    // Set before the wake-up: the other way round, the main thread could wake, find no signal and
    // go back to waiting for up to 250 ms.
    threadEnded_.Set();
    presenter_->Wake();
}

void CAppShell::PresentFromWait()
{
    if (!RunningApp() || quitRequested_) return;
    display_->Flip();
    // A late frame still sleeps 1 ms, so a wait that keeps running late does not hold the
    // processor without a break.
    if (frameTimer_.WaitForNextFrame() == platform::kFrameLate) platform::Sleep(1);
}

void CAppShell::OnPen(Pen kind, int x, int y)
{
    // Converted once, before the switch, so all three stylus hooks receive logical coordinates.
    display_->DeviceToLogical(x, y);
    switch (kind) {
    case Pen::kDown: OnStylusDown(x, y); break;
    case Pen::kUp: OnStylusUp(x, y); break;
    case Pen::kMove: OnStylusMove(x, y); break;
    }
}
