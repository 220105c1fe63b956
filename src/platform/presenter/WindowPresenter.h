#pragma once
// CWindowPresenter: the SDL window. The 320 x 240 frame is shown through a streaming texture,
// scaled by the largest whole factor that fits and centred (letterbox). Starts at `scale` times
// the logical size (by default the largest that fits the display's usable area), or full screen
// on the desktop; F11 and Alt+Enter toggle full screen. A frame equal to the one shown is not
// presented again, and frames are presented at most once per display refresh (vsync when the
// renderer has it, and a minimum interval besides, for displays without).
//
// Threads: every SDL call happens on the main thread (Open, Close, PumpEvents, Raise, ShowError).
// Present only copies the frame into a mutex-guarded hand-over buffer and wakes the main thread,
// which uploads and presents it. Losing focus changes nothing: the frame loop never pauses and
// the window is never pulled back to the front; it is only reported (OnFocusLost).
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/presenter/Presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

// Placement of the logical screen in an output of width x height pixels.
struct Letterbox {
    int scale = 1;
    int left = 0;
    int top = 0;
};
Letterbox FitLetterbox(int width, int height);
// Undoes the letterbox for a point in window coordinates; outputPerDevice is the output's pixels
// per window coordinate (above 1 on high-DPI screens).
void MapToLogical(const Letterbox& box, float outputPerDevice, int& x, int& y);

// No window is larger than this many times the logical screen.
inline constexpr int kMaxWindowScale = 6;

// The window scale when none is given: the largest whole factor whose window, with room for
// its frame, fits a usable display area of width x height; at least 1, at most kMaxWindowScale.
int FitWindowScale(int usableWidth, int usableHeight);

struct WindowOptions {
    std::string title = "Quillo";
    int scale = 0;         // 0: FitWindowScale; larger than that is lowered, with a note
    bool fullscreen = false;
    std::string iconPath;  // PNG shown as the window's icon; none when empty or unreadable
    std::string windowClass = "quillo";
};

class CWindowPresenter : public CPresenter {
public:
    explicit CWindowPresenter(WindowOptions options);
    ~CWindowPresenter() override;

    int32_t Open() override;
    void Close() override;
    void Present(const CSurface& frame) override;
    void DeviceToLogical(int& x, int& y) const override;
    void PumpEvents(CWindowEvents& sink, uint32_t timeoutMs) override;
    void Wake() override;
    void Raise() override;
    void ShowError(const std::string& text) override;

    // Translates one SDL event into calls on sink (F11 and window events are handled here).
    void HandleEvent(const SDL_Event& event, CWindowEvents& sink);
    // How many times the window has been presented (main thread; a test tool).
    int PresentCount() const { return presents_; }

private:
    void UploadPending();
    void Redraw();
    void ToggleFullscreen();
    int ChooseScale() const;
    void SetIcon();
    // Milliseconds until the next present is allowed; 0 when it is due.
    uint32_t MsUntilPresentAllowed() const;

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    uint32_t wakeEvent_ = 0;
    std::atomic<bool> videoStarted_{false};
    Letterbox box_;
    float deviceToOutput_ = 1.0f;  // output pixels per window coordinate (high-DPI)
    uint32_t presentIntervalMs_ = 16;
    uint32_t lastPresentMs_ = 0;
    int presents_ = 0;

    std::mutex handOver_;
    std::vector<uint32_t> pending_;  // the newest frame handed over, kept to spot repeats
    bool hasPending_ = false;       // pending_ differs from what the window shows
    std::atomic<bool> wakePosted_{false};
};
