#pragma once
// CPresenter: where finished 320 x 240 frames go, and where window events come from. One
// interface, two implementations: the SDL window (WindowPresenter) and the headless one that only
// keeps the last frame (HeadlessPresenter).
//
// Threads: Open, Close, PumpEvents, Raise, ShowError and DeviceToLogical run on the main (window)
// thread only. Present and Wake may be called from any thread; Present copies the frame, so the
// caller may draw into its buffer again at once.
#include <cstdint>
#include <string>

class CSurface;

// Receiver of the window's input, called from PumpEvents on the main thread. Coordinates are
// device (window) pixels.
class CWindowEvents {
public:
    virtual ~CWindowEvents() = default;
    virtual void OnCloseRequest() = 0;
    virtual void OnKeyDown(uint32_t key, bool repeat) = 0;
    virtual void OnKeyUp(uint32_t key) = 0;
    // The left mouse button is the stylus; moves arrive only while it is held.
    virtual void OnPenDown(int x, int y) = 0;
    virtual void OnPenUp(int x, int y) = 0;
    virtual void OnPenMove(int x, int y) = 0;
    // Text the player typed (printable characters only, UTF-8), apart from the key events.
    virtual void OnTextInput(const char* /*utf8*/) {}
    // The window lost the keyboard focus or was minimised.
    virtual void OnFocusLost() {}
};

namespace presenter {
// Failures of Open (negative status codes).
constexpr int32_t kNoVideo = static_cast<int32_t>(0xC8660140u);      // no window system reachable
constexpr int32_t kNoWindow = static_cast<int32_t>(0xC8660150u);     // window or renderer refused
}  // namespace presenter

class CPresenter {
public:
    virtual ~CPresenter() = default;

    virtual int32_t Open() = 0;
    virtual void Close() = 0;
    // Hands a finished frame over (frame must be 320 x 240).
    virtual void Present(const CSurface& frame) = 0;
    // Maps a device point into the logical screen, in place. Points in the letterbox map outside
    // 0..319 x 0..239.
    virtual void DeviceToLogical(int& x, int& y) const = 0;
    // Waits up to timeoutMs (real time) for window events or a Wake(), handles what arrived, and
    // shows the newest frame handed over.
    virtual void PumpEvents(CWindowEvents& sink, uint32_t timeoutMs) = 0;
    // Makes a waiting PumpEvents return soon.
    virtual void Wake() = 0;
    // Brings the window to the front (a second start asked for it).
    virtual void Raise() = 0;
    // Shows a start-up or shutdown failure to the player where a window system exists. The shell
    // has already written the text to stderr.
    virtual void ShowError(const std::string& text) = 0;
};
